// The XVekK4 control from JScript, on the camera of COM port N. Quits with the number
// of failed checks.
//   cscript //nologo control_test.js N SCRATCH-DIRECTORY EVENTS
var failures = 0;
function check(condition, what) {
    if (!condition) {
        failures++;
        WScript.Echo("FAIL: " + what);
    }
}
var port = parseInt(WScript.Arguments(0), 10);
var scratch = WScript.Arguments(1);

var cam = new ActiveXObject("XVEKK4.XVekK4Ctrl.1");
cam.ComPort = port;
check(cam.GetIsOnline() === true, "on line after ComPort");
check(cam.ReadAllFromCamera() === 0, "ReadAllFromCamera");

// JScript passes its numbers as VT_I4: the control's short properties take them.
cam.BlackLevel = 77;
check(cam.BlackLevel === 77, "BlackLevel 77");
cam.WhiteClip = 200;
check(cam.WhiteClip === 200, "WhiteClip 200");
cam.ShowCameraControlWnd = true;
check(cam.ShowCameraControlWnd === true, "ShowCameraControlWnd");
cam.ShowCameraControlWnd = false;
cam.UserID = "Line 3";
check(cam.UserID === "Line 3", "UserID");

function errorOf(action) {
    try {
        action();
    } catch (e) {
        return e;
    }
    return null;
}
// JScript's number is the status as a signed 32-bit value.
var invalid = errorOf(function () { cam.BlackLevel = 300; });
check(invalid !== null && (invalid.number >>> 0) === 0x800A017C,
      "BlackLevel 300: " + (invalid && (invalid.number >>> 0).toString(16)));
check(invalid !== null && invalid.description.length > 0, "the error's description");
var unknown = errorOf(function () { return cam.NoSuchMember(); });
check(unknown !== null && ((unknown.number & 0xFFFF) === 438 || (unknown.number >>> 0) === 0x80020006),
      "an unknown name: " + (unknown && (unknown.number >>> 0).toString(16)));
var overflow = errorOf(function () { cam.BlackLevel = 70000; });
check(overflow !== null && (overflow.number >>> 0) === 0x8002000A, "an overflow");
check(cam.BlackLevel === 77, "BlackLevel after the refused values");

var file = scratch + "\\settings.cam";
check(cam.WriteAllToFile(file) === 0, "WriteAllToFile");
cam.BlackLevel = 10;
check(cam.ReadAllFromFile(file) === 0, "ReadAllFromFile");
check(cam.BlackLevel === 77, "BlackLevel from the file: " + cam.BlackLevel);

cam = null;
WScript.Echo("checked");
WScript.Quit(failures);

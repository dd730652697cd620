' The XVekK4 control from VBScript, as an integrator's script drives it, on the camera
' of COM port N. Quits with the number of failed checks. EVENTS "none" leaves out the
' checks of events, for a script host that delivers none.
'   cscript //nologo control_test.vbs N SCRATCH-DIRECTORY EVENTS
Option Explicit

Dim failures : failures = 0
Sub Check(condition, what)
    If Not condition Then
        failures = failures + 1
        WScript.Echo "FAIL: " & what
    End If
End Sub

Dim port : port = CInt(WScript.Arguments(0))
Dim scratch : scratch = WScript.Arguments(1)
Dim hostDeliversEvents : hostDeliversEvents = WScript.Arguments(2) <> "none"

' The events as the script host delivers them, counted by name.
Dim blackLevelChanges : blackLevelChanges = 0
Dim onlineChanges : onlineChanges = 0
Dim errorEvents : errorEvents = 0
Sub cam_BlackLevelChanged()
    blackLevelChanges = blackLevelChanges + 1
End Sub
Sub cam_OnlineStatusChanged()
    onlineChanges = onlineChanges + 1
End Sub
Sub cam_Error(errorNumber, errorText, status, errorSource, helpFile, helpContext, cancelDisplay)
    errorEvents = errorEvents + 1
    Check errorNumber = 380, "the Error event's number: " & errorNumber
    cancelDisplay = True
End Sub

' The events reach the cam_ subs through the script host.
Dim cam
If hostDeliversEvents Then
    Set cam = WScript.CreateObject("XVEKK4.XVekK4Ctrl.1", "cam_")
Else
    Set cam = CreateObject("XVEKK4.XVekK4Ctrl.1")
End If
Check TypeName(cam) = "_DXVekK4" Or TypeName(cam) = "Object", "created by its ProgID: " & TypeName(cam)

' Connecting and synchronising.
cam.ComPort = port
Check cam.ComPort = port, "ComPort"
Check cam.GetIsOnline(), "on line after ComPort"
Check cam.ReadAllFromCamera() = 0, "ReadAllFromCamera"
Check cam.GetIsSynchronized(), "synchronised after ReadAllFromCamera"

' Each kind of property: short, Boolean and text; names in any case.
cam.BlackLevel = 77
Check cam.blacklevel = 77 And TypeName(cam.BlackLevel) = "Integer", "BlackLevel 77"
cam.WhiteClip = 200
Check cam.WhiteClip = 200, "WhiteClip 200"
cam.ShowAboutWnd = True
Check cam.ShowAboutWnd = True And TypeName(cam.ShowAboutWnd) = "Boolean", "ShowAboutWnd"
cam.ShowAboutWnd = False
Dim text
Check cam.GetValidShutterSpeed(3, text) = 0, "GetValidShutterSpeed"
cam.ShutterSpeedStr = text
Check cam.ShutterSpeedStr = text And TypeName(cam.ShutterSpeedStr) = "String", "ShutterSpeedStr " & text
Check cam.ShutterSpeedIndex = 3, "ShutterSpeedIndex after ShutterSpeedStr"
Check cam.SetWindowPosTopBottom(1) = 0, "SetWindowPosTopBottom without windows"

' Out-parameters: script variables passed by reference.
Dim low, high, model
Check cam.GetMinMaxBlackLevel(low, high) = 0 And low = 0 And high = 255, _
      "GetMinMaxBlackLevel " & low & ".." & high
Check cam.GetModelName(model) = 0 And model = "RM-K4", "GetModelName " & model

' Errors: the control's invalid value, an unknown name, an overflow.
On Error Resume Next
cam.BlackLevel = 300
Check Err.Number = 380, "BlackLevel 300: " & Err.Number
Check Err.Source = "XVekK4" And Len(Err.Description) > 0, "the error's source and description"
Err.Clear
Dim value : value = cam.NoSuchMember
Check Err.Number = 438, "an unknown name: " & Err.Number
Err.Clear
cam.BlackLevel = 70000
Check Err.Number = 6, "an overflow: " & Err.Number
Err.Clear
On Error GoTo 0
Check cam.BlackLevel = 77, "BlackLevel after the refused values"

' Settings file round trip.
Dim file : file = scratch & "\settings.cam"
Check cam.WriteAllToFile(file) = 0, "WriteAllToFile"
cam.BlackLevel = 10
Check cam.ReadAllFromFile(file) = 0, "ReadAllFromFile"
Check cam.BlackLevel = 77, "BlackLevel from the file: " & cam.BlackLevel

If hostDeliversEvents Then
    Check onlineChanges >= 1, "OnlineStatusChanged on connect"
    Dim before : before = blackLevelChanges
    cam.BlackLevel = 78
    Check blackLevelChanges = before + 1, "BlackLevelChanged once per change"
    ' An invalid index fires the stock Error event; the handler cancels its message box.
    Check cam.GetValidShutterSpeed(99, text) <> 0, "GetValidShutterSpeed(99)"
    Check errorEvents = 1, "the stock Error event"
End If

Set cam = Nothing
WScript.Echo "checked"
WScript.Quit failures

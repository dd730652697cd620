"""The xvekk4 package as a Python user scripts it: the control on the simulated camera."""

import os
import tempfile
import threading
import unittest
import warnings

import xvekk4

OVERFLOW = 0x8002000A
TYPE_MISMATCH = 0x80020005
UNKNOWN_NAME = 0x80020006
INVALID_PROPERTY_VALUE = 0x800A017C
DEVICE_IO_ERROR = 0x800A0039


class Recorder:
    """Records every event of the control by name, and the stock Error events."""

    def __init__(self, cancel_display=False):
        self.events = []
        self.errors = []
        self.cancel_display = cancel_display

    def __getattr__(self, name):
        if name.startswith("On") and name != "OnError":
            return lambda: self.events.append(name[2:])
        raise AttributeError(name)

    def OnError(self, event):
        self.errors.append(event)
        event.cancel_display = self.cancel_display


class IsolatedTest(unittest.TestCase):
    """Every test has its own port directory and profile."""

    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.scratch = scratch.name
        for name, value in (("VEKK4_PORTS", "ports"), ("XDG_CONFIG_HOME", "config")):
            old = os.environ.get(name)
            os.environ[name] = os.path.join(self.scratch, value)
            self.addCleanup(self._restore, name, old)
        self.prompts = []

    @staticmethod
    def _restore(name, old):
        if old is None:
            os.environ.pop(name, None)
        else:
            os.environ[name] = old

    def control(self, **options):
        cam = xvekk4.Control(prompts=lambda *prompt: self.prompts.append(prompt), **options)
        self.addCleanup(cam.close)
        return cam

    def simulator(self, **options):
        sim = xvekk4.Simulator(**options)
        self.addCleanup(sim.close)
        return sim


class InterfaceTest(IsolatedTest):
    def test_properties_resolve_in_any_case_and_keep_their_types(self):
        cam = self.control()
        cam.blacklevel = 100
        self.assertEqual(cam.BlackLevel, 100)
        self.assertEqual(cam.BLACKLEVEL, 100)
        cam.ShowAboutWnd = True
        self.assertIs(cam.ShowAboutWnd, True)
        cam.ShutterSpeedStr = "1/100"
        self.assertEqual((cam.ShutterSpeedIndex, cam.shutterspeedstr), (3, "1/100"))

    def test_members_are_listed_with_types_and_help(self):
        cam = self.control()
        self.assertTrue({"BlackLevel", "GetMinMaxBlackLevel", "ReadAllFromCamera"} <= set(dir(cam)))
        self.assertIn("VT_I2", xvekk4.Control.BlackLevel.__doc__)
        self.assertIn("[out] VT_I2 pMin", xvekk4.Control.GetMinMaxBlackLevel.__doc__)
        self.assertIn("OnBlackLevelChanged()", xvekk4.Control.__doc__)

    def test_method_with_out_parameters_returns_result_and_outs(self):
        cam = self.control()
        self.assertEqual(cam.GetMinMaxBlackLevel(), (0, 0, 255))
        self.assertEqual(cam.getvalidshutterspeed(3), (0, "1/100"))

    def test_arguments_convert_as_automation_converts_them(self):
        cam = self.control()
        cam.BlackLevel = 7
        cases = [
            ("BlackLevel", 65636, OVERFLOW),
            ("BlackLevel", 2**40, OVERFLOW),
            ("BlackLevel", "abc", TYPE_MISMATCH),
            ("ComPort", 99, INVALID_PROPERTY_VALUE),
        ]
        for name, value, scode in cases:
            with self.subTest(name=name, value=value):
                with self.assertRaises(xvekk4.AutomationError) as raised:
                    setattr(cam, name, value)
                self.assertEqual(raised.exception.scode, scode)
        self.assertEqual(cam.BlackLevel, 7, "a refused value must not be stored")
        with self.assertRaises(TypeError):
            cam.BlackLevel = 1.5

    def test_control_errors_carry_description_and_source(self):
        cam = self.control()
        with self.assertRaises(xvekk4.AutomationError) as raised:
            cam.ComPort = 17
        self.assertEqual(raised.exception.source, "XVekK4")
        self.assertTrue(raised.exception.description)
        self.assertIn("0x800A017C", str(raised.exception))

    def test_unknown_names_are_automation_and_attribute_errors(self):
        cam = self.control()
        with self.assertRaises(xvekk4.UnknownNameError) as raised:
            cam.NoSuchMember
        self.assertEqual(raised.exception.scode, UNKNOWN_NAME)
        self.assertFalse(hasattr(cam, "NoSuchMember"))
        with self.assertRaises(AttributeError):
            cam.NoSuchMember = 1
        with self.assertRaises(AttributeError):
            cam.ReadAllFromCamera = 1

    def test_texts_are_latin1(self):
        cam = self.control()
        cam.UserID = "caf\u00e9"
        self.assertEqual(cam.UserID, "caf\u00e9")
        with self.assertRaises(UnicodeEncodeError):
            cam.UserID = "\u20ac"
        self.assertEqual(cam.UserID, "caf\u00e9")

    def test_calls_from_another_thread_raise(self):
        cam = self.control()
        caught = []

        def call():
            try:
                cam.BlackLevel
            except RuntimeError as error:
                caught.append(error)

        worker = threading.Thread(target=call)
        worker.start()
        worker.join()
        self.assertEqual(len(caught), 1)
        self.assertIn("thread", str(caught[0]))

    def test_closed_control_raises(self):
        cam = xvekk4.Control()
        cam.close()
        with self.assertRaises(RuntimeError):
            cam.BlackLevel


class EventsTest(IsolatedTest):
    def test_events_arrive_during_the_call(self):
        recorder = Recorder()
        cam = self.control(events=recorder)
        cam.BlackLevel = 20
        self.assertEqual(recorder.events, ["BlackLevelChanged"])

    def test_a_raising_handler_is_reported_and_the_control_goes_on(self):
        class Raising:
            def OnBlackLevelChanged(self):
                raise ValueError("handler broke")

        cam = self.control(events=Raising())
        recorder = Recorder()
        cam.connect(recorder)
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            cam.BlackLevel = 30
        self.assertEqual(cam.BlackLevel, 30)
        self.assertEqual(recorder.events, ["BlackLevelChanged"])
        self.assertTrue(any("handler broke" in str(w.message) for w in caught))
        with warnings.catch_warnings():
            warnings.simplefilter("error")  # a warning turned into an exception too
            cam.BlackLevel = 31
        self.assertEqual(cam.BlackLevel, 31)

    def test_stock_error_event_and_cancel_display(self):
        for cancel, shown in ((False, 1), (True, 0)):
            with self.subTest(cancel_display=cancel):
                self.prompts.clear()
                recorder = Recorder(cancel_display=cancel)
                cam = self.control(events=recorder)
                self.assertEqual(cam.GetValidShutterSpeed(99), (-1, ""))
                self.assertEqual(len(recorder.errors), 1)
                error = recorder.errors[0]
                self.assertEqual((error.number, error.scode, error.source),
                                 (INVALID_PROPERTY_VALUE & 0xFFFF, INVALID_PROPERTY_VALUE, "XVekK4"))
                self.assertEqual(len(self.prompts), shown)

    def test_disconnect_stops_the_events(self):
        recorder = Recorder()
        cam = self.control()
        cookie = cam.connect(recorder)
        self.assertTrue(cam.disconnect(cookie))
        cam.BlackLevel = 5
        self.assertEqual(recorder.events, [])


class LoadingTest(IsolatedTest):
    def test_the_control_loads_no_qt_widgets_or_gui(self):
        sim = self.simulator(port=1)
        cam = self.control()
        cam.ComPort = 1
        cam.BlackLevel = 7
        self.assertEqual(sim.received_lines()[-1:], [b"SU=7\r\n"])
        with open("/proc/self/maps") as maps:
            objects = {line.split()[-1] for line in maps if ".so" in line}
        loaded = [name for name in objects
                  if any(part in name for part in ("libQt6Widgets", "libQt6Gui", "libXVekK4Ui"))]
        self.assertEqual(loaded, [])


class SimulatorTest(IsolatedTest):
    def test_read_all_fires_the_setting_events_in_order(self):
        self.simulator(port=1, factory={"SU": 40})
        recorder = Recorder()
        cam = self.control(events=recorder)
        cam.ComPort = 1
        self.assertTrue(cam.GetIsOnline())
        recorder.events.clear()
        self.assertEqual(cam.ReadAllFromCamera(), 0)
        settings = [e for e in recorder.events
                    if e not in ("ReceiveFromCamStatusChanged", "SendingToCamStatusChanged")]
        self.assertEqual(settings, [
            "ShutterSpeedChanged", "BinningChanged", "PartialScanChanged", "TriggerTypeChanged",
            "TriggerPolarityChanged", "WhiteClipChanged", "BlackLevelChanged",
            "RearPotSelectChanged", "ManualGainLevelChanged", "EENWENChanged", "AGCLevelChanged",
            "GainControlChanged", "GammaChanged", "ProgrammableExposureChanged",
            "ShutterModeChanged", "WENPolarityChanged", "HDSynchronousChanged",
            "SyncSignalOutputChanged", "PixelClockOutChanged", "UserIDChanged",
            "SynchronizedStatusChanged"])
        self.assertEqual(cam.BlackLevel, 40)

    def test_sets_reach_the_camera_as_bytes(self):
        sim = self.simulator(port=2)
        cam = self.control()
        cam.ComPort = 2
        sim.clear_received()
        cam.BlackLevel = 100
        cam.UserID = "Line 3"
        self.assertEqual((sim.setting("SU"), sim.user_id), (100, "Line 3"))
        self.assertEqual(sim.received_lines()[0], b"SU=100\r\n")

    def test_faults_reach_python_as_the_control_reports_them(self):
        sim = self.simulator(port=3)
        recorder = Recorder()
        cam = self.control(events=recorder)
        cam.ComPort = 3
        sim.inject_fault("SU=", "refuse")
        with self.assertRaises(xvekk4.AutomationError) as raised:
            cam.BlackLevel = 50
        self.assertEqual(raised.exception.scode, DEVICE_IO_ERROR)
        self.assertTrue(cam.GetIsOnline())
        sim.inject_fault("", "silent", times=-1)
        recorder.events.clear()
        cam.WhiteClip = 10  # no answer: the probe fails too and the link goes off line
        self.assertIn("OnlineStatusChanged", recorder.events)
        self.assertFalse(cam.GetIsOnline())

    def test_simulator_options_and_link(self):
        sim = self.simulator(port=4, firmware=130, camera_id="K4-1")
        self.assertTrue(os.path.islink(sim.link_path))
        cam = self.control()
        cam.ComPort = 4
        self.assertEqual(cam.GetFirmwareVersion(), 130)
        link = sim.link_path
        sim.close()
        self.assertFalse(os.path.lexists(link))
        with self.assertRaises(ValueError):
            xvekk4.Simulator(port=5, echo="sometimes")
        with self.assertRaises(ValueError):
            self.simulator(port=5).inject_fault("", "explode")


if __name__ == "__main__":
    unittest.main()

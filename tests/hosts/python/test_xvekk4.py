"""The xvekk4 package as a Python user scripts it: the control on the simulated camera."""

import gc
import os
import pathlib
import signal
import tempfile
import threading
import time
import unittest
import unittest.mock
import warnings
import weakref

import xvekk4

OVERFLOW = 0x8002000A
TYPE_MISMATCH = 0x80020005
UNKNOWN_NAME = 0x80020006
BAD_PARAM_COUNT = 0x8002000E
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
        self.assertIn("OnBlackLevelChanged(): BlackLevel changed", xvekk4.Control.__doc__)
        self.assertIn("Range of BlackLevel: 0..255", xvekk4.Control.GetMinMaxBlackLevel.__doc__)

    def test_method_with_out_parameters_returns_result_and_outs(self):
        cam = self.control()
        self.assertEqual(cam.GetMinMaxBlackLevel(), (0, 0, 255))
        self.assertEqual(cam.getvalidshutterspeed(3), (0, "1/100"))
        # Too many arguments are counted as Python passes them, without the outs.
        cases = [
            (lambda: cam.GetMinMaxBlackLevel(1),
             "GetMinMaxBlackLevel takes 0 arguments, got 1 (its 2 out-parameters are returned)"),
            (lambda: cam.GetValidShutterSpeed(3, "x"),
             "GetValidShutterSpeed takes 1 argument, got 2 (its 1 out-parameter is returned)"),
            (lambda: cam.AboutBox(1), "AboutBox takes 0 arguments, got 1"),
        ]
        for call, text in cases:
            with self.subTest(text=text):
                with self.assertRaises(xvekk4.AutomationError) as raised:
                    call()
                self.assertEqual(raised.exception.scode, BAD_PARAM_COUNT)
                self.assertEqual(raised.exception.description,
                                 "Invalid number of parameters: " + text)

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

    def test_bool_reaches_the_control_as_vt_bool(self):
        cam = self.control()
        cam.UserID = True  # VT_BOOL converts to the text "True", an int to "1"
        self.assertEqual(cam.UserID, "True")
        cam.BlackLevel = 7
        with self.assertRaises(xvekk4.AutomationError):
            cam.BlackLevel = True  # VARIANT_TRUE is -1, outside 0..255
        self.assertEqual(cam.BlackLevel, 7)

    def test_file_names_are_the_platforms_bytes(self):
        folder = os.fsencode(self.scratch)
        cam = self.control()
        cases = [
            ("caf\u00e9.cam", "caf\u00e9.cam".encode()),        # str: os.fsencode
            (b"raw\xe9.cam", b"raw\xe9.cam"),                  # bytes: as they are
            (os.fsdecode(b"esc\xe9.cam"), b"esc\xe9.cam"),      # str from os.listdir
            (pathlib.Path("path.cam"), b"path.cam"),            # os.PathLike
        ]
        for name, stored in cases:
            with self.subTest(name=name):
                path = os.path.join(self.scratch, name) if not isinstance(name, bytes) \
                    else os.path.join(folder, name)
                self.assertEqual(cam.WriteAllToFile(path), 0)
                self.assertIn(stored, os.listdir(folder))
                self.assertEqual(cam.ReadAllFromFile(path), 0)
        with self.assertRaises(TypeError):
            cam.WriteAllToFile(17)
        members = {member[1]: member for member in xvekk4._xvekk4.describe()[1]}
        self.assertEqual(members["WriteAllToFile"][4],
                         (("FileName", "VT_BSTR", False, "file name"),))
        self.assertEqual(members["GetValidShutterSpeed"][4][1][3], "text")

    def test_settings_as_a_dictionary(self):
        cam = self.control()
        cam.BlackLevel = 40
        settings = cam.settings()
        self.assertEqual((settings["BlackLevel"], settings["UserID"]), (40, ""))
        self.assertEqual(len(settings), 20)
        self.assertFalse({"ComPort", "ShowAboutWnd", "ShutterSpeedStr"} & set(settings))
        other = self.control()
        other.apply_settings(dict(settings, blacklevel=41, UserID="Line 3"))
        self.assertEqual(other.settings(), dict(settings, BlackLevel=41, UserID="Line 3"))
        for bad in ({"BlackLevel": 50, "ComPort": 2}, {"BlackLevel": 50, "Nothing": 1},
                    {"BlackLevel": 50, "ShowAboutWnd": True},
                    {"BlackLevel": 50, "ShutterSpeedStr": "1/100"}):
            with self.subTest(bad=bad), self.assertRaises(ValueError):
                other.apply_settings(bad)
        self.assertEqual(other.BlackLevel, 41, "nothing is set from a refused dictionary")

    def test_repr_and_version(self):
        self.assertEqual(xvekk4.__version__, "1.0.1.3")
        sim = self.simulator(port=6)
        self.assertEqual(repr(sim), f"<xvekk4.Simulator COM6 on {sim.device}>")
        cam = self.control()
        cam.ComPort = 6
        sim.clear_received()
        self.assertEqual(repr(cam), "<xvekk4.Control COM6>")
        self.assertEqual(sim.received_lines(), [], "a repr does not probe the camera")
        failing = property(lambda _: (_ for _ in ()).throw(
            xvekk4.AutomationError("no port")))
        with unittest.mock.patch.object(type(cam), "ComPort", failing):
            self.assertEqual(repr(cam), "<xvekk4.Control port unknown>")
        sim.close()
        self.assertEqual(repr(sim), "<xvekk4.Simulator COM6 closed>")
        cam.close()
        self.assertEqual(repr(cam), "<xvekk4.Control closed>")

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
        self.assertEqual(repr(cam), "<xvekk4.Control no port>")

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
        # Camera texts are Latin-1 in the simulator as in the control.
        texts = self.simulator(port=13, camera_id="K4-\u00e9", user_id=b"\xe9")
        other = self.control()
        other.ComPort = 13
        self.assertEqual((other.GetCameraID()[1], other.UserID, texts.user_id),
                         ("K4-\u00e9", "\u00e9", "\u00e9"))
        link = sim.link_path
        sim.close()
        self.assertFalse(os.path.lexists(link))
        with self.assertRaises(ValueError):
            xvekk4.Simulator(port=5, echo="sometimes")
        with self.assertRaises(ValueError):
            self.simulator(port=5).inject_fault("", "explode")

    def test_inject_fault_takes_the_ranges_of_k4sim(self):
        sim = self.simulator(port=7)
        cases = [
            ("overlong", 4000, None),
            ("overlong", 0, ValueError),
            ("overlong", -1, ValueError),
            ("overlong", 2**31 - 1, ValueError),
            ("overlong", 2**70, ValueError),
            ("overlong", "120", TypeError),
            ("repeated_echoes", 100, None),
            ("repeated_echoes", 101, ValueError),
            ("repeated_echoes", 2**31 - 1, ValueError),
            ("late", 60000, None),
            ("late", 0, ValueError),
            ("silent", 1, ValueError),
            ("reply", None, ValueError),
        ]
        for kind, value, error in cases:
            with self.subTest(kind=kind, value=value):
                if error is None:
                    sim.inject_fault("", kind, 1, value)
                else:
                    with self.assertRaises(error):
                        sim.inject_fault("", kind, 1, value)
        sim.clear_faults()
        cam = self.control()
        cam.ComPort = 7
        self.assertTrue(cam.GetIsOnline(), "the simulator still answers")

    def test_faults_take_any_sequence_of_the_right_shape(self):
        for port, faults in ((8, [["", "silent"]]), (9, (("SU=", "refuse", -1),)),
                             (10, [("", "late", 1, 1200)])):
            with self.subTest(faults=faults):
                self.simulator(port=port, faults=faults).close()
        for faults in ([[""]], [""], [b"xy"], [["", "silent", "twice"]],
                       [["", "silent", 1, None, "extra"]], 5, "silent"):
            with self.subTest(faults=faults), self.assertRaises(TypeError):
                xvekk4.Simulator(port=11, faults=faults)

    def test_ports_dir_is_never_created(self):
        missing = os.path.join(self.scratch, "missing")
        with self.assertRaises(FileNotFoundError):
            xvekk4.Simulator(port=12, ports_dir=missing)
        self.assertFalse(os.path.exists(missing))
        afile = os.path.join(self.scratch, "afile")
        open(afile, "w").close()
        with self.assertRaises(NotADirectoryError):
            xvekk4.Simulator(port=12, ports_dir=afile)
        ports = pathlib.Path(self.scratch, "ports-here")
        ports.mkdir()
        sim = self.simulator(port=12, ports_dir=ports)
        self.assertEqual(sim.link_path, str(ports / "COM12"))


class LifetimeTest(IsolatedTest):
    """Closing, threads and the garbage collector around the calls of the control."""

    def test_close_in_a_handler_takes_effect_when_the_call_returns(self):
        self.simulator(port=1)
        closed_in = []

        class Closing:
            def OnOnlineStatusChanged(self):
                cam.close()
                closed_in.append(self)
                cam.close()  # twice is harmless

        cam = self.control()
        cam.connect(Closing())
        cam.ComPort = 1  # connects: OnlineStatusChanged
        self.assertEqual(len(closed_in), 1)
        self.assertEqual(repr(cam), "<xvekk4.Control closed>")
        for call in (lambda: cam.ReadAllFromCamera(), lambda: cam.ComPort):
            with self.assertRaises(RuntimeError):
                call()
        other = self.control()
        other.ComPort = 1  # the port was closed with the control
        self.assertTrue(other.GetIsOnline())

    def test_disconnect_in_a_handler(self):
        recorder = Recorder()

        class Once:
            def OnBlackLevelChanged(self):
                cam.disconnect(cookie)

        cam = self.control()
        cookie = cam.connect(Once())
        cam.connect(recorder)
        cam.BlackLevel = 1
        cam.BlackLevel = 2
        self.assertEqual(recorder.events, ["BlackLevelChanged"] * 2)

    def test_close_from_another_thread_raises(self):
        self.simulator(port=2, delay_ms=20)
        cam = self.control()
        cam.ComPort = 2
        caught = []
        started = threading.Event()

        def close_while_reading():
            started.wait(10)
            time.sleep(0.1)
            try:
                cam.close()
            except RuntimeError as error:
                caught.append(error)

        worker = threading.Thread(target=close_while_reading)
        worker.start()

        class Starting:
            def OnReceiveFromCamStatusChanged(self):
                started.set()

        cam.connect(Starting())
        self.assertEqual(cam.ReadAllFromCamera(), 0)
        worker.join()
        self.assertEqual(len(caught), 1)
        self.assertIn("thread", str(caught[0]))
        self.assertTrue(cam.GetIsOnline())

    def test_prompt_callbacks_may_return_any_object(self):
        class Answer:
            pass

        class Refusing:
            def __bool__(self):
                raise ValueError("no truth")

        # Each answer is made by the call and freed by the binding once converted.
        for make in (Answer, Refusing, lambda: "yes", lambda: None):
            with self.subTest(answer=make.__name__):
                cam = xvekk4.Control(prompts=lambda *prompt, make=make: make())
                with warnings.catch_warnings():
                    warnings.simplefilter("ignore", RuntimeWarning)
                    self.assertEqual(cam.GetValidShutterSpeed(99), (-1, ""))  # shows a message
                cam.close()

    def test_keyboard_interrupt_and_system_exit_in_a_handler_reach_the_caller(self):
        for exception in (KeyboardInterrupt, SystemExit):
            with self.subTest(exception=exception.__name__):
                class Raising:
                    raised = False

                    def OnBlackLevelChanged(self):
                        if not self.raised:
                            self.raised = True
                            raise exception()

                recorder = Recorder()
                cam = self.control(events=Raising())
                cam.connect(recorder)
                with self.assertRaises(exception):
                    cam.BlackLevel = 9
                self.assertEqual(cam.BlackLevel, 9, "the call ran to its end")
                self.assertEqual(recorder.events, [], "no handler runs after the exit")
                cam.BlackLevel = 10  # nothing left pending
                self.assertEqual(recorder.events, ["BlackLevelChanged"])

    def test_handlers_that_refer_to_their_control_are_collected(self):
        class Handler:
            pass

        def handler_connected_later():
            cam = xvekk4.Control()
            handler = Handler()
            handler.cam = cam
            cam.connect(handler)
            return weakref.ref(cam)

        def handler_given_at_creation():
            handler = Handler()
            handler.cam = xvekk4.Control(events=handler)
            return weakref.ref(handler.cam)

        def prompts_closing_over_the_control():
            cam = xvekk4.Control(prompts=lambda *prompt: cam.BlackLevel)
            return weakref.ref(cam)

        for make in (handler_connected_later, handler_given_at_creation,
                     prompts_closing_over_the_control):
            with self.subTest(make=make.__name__):
                ref = make()
                gc.collect()
                self.assertIsNone(ref())


class InterruptTest(IsolatedTest):
    """Ctrl-C while the control works."""

    def interrupt_after(self, seconds):
        timer = threading.Timer(seconds, os.kill, (os.getpid(), signal.SIGINT))
        timer.start()
        self.addCleanup(timer.cancel)

    def test_ctrl_c_cancels_the_port_search(self):
        for port in range(1, 17):
            self.simulator(port=port, faults=[("", "silent", -1)])
        cam = self.control()
        self.interrupt_after(1.0)
        started = time.monotonic()
        with self.assertRaises(KeyboardInterrupt):
            cam.AutoSearchComPort(1, 16, 0)
        self.assertLess(time.monotonic() - started, 8, "the search ran on (18 s)")
        self.assertEqual(cam.GetMinMaxComPortId()[0], 0, "the control still answers")

    def test_ctrl_c_during_another_call_raises_when_it_returns(self):
        sim = self.simulator(port=1, delay_ms=60)
        cam = self.control()
        cam.ComPort = 1
        sim.clear_received()
        self.interrupt_after(0.3)
        with self.assertRaises(KeyboardInterrupt):
            cam.ReadAllFromCamera()
        self.assertGreaterEqual(len(sim.received_lines()), 20, "the call ran to its end")


if __name__ == "__main__":
    unittest.main()

"""The XVekK4 control of RM-K4 series cameras, scripted from Python.

Control() creates the control, as a dynamic automation client sees it: every property
of its dispatch interface is an attribute, every method a callable. A method with
out-parameters returns a tuple of its result and the out-parameters in order:

    with xvekk4.Simulator(port=1) as camera, xvekk4.Control() as cam:
        cam.ComPort = 1
        cam.ReadAllFromCamera()
        rc, low, high = cam.GetMinMaxBlackLevel()
        cam.BlackLevel = 100

Names match in any letter case (cam.blacklevel is cam.BlackLevel). Values convert as
automation converts them: cam.BlackLevel = 65636 raises AutomationError with scode
0x8002000A (overflow), never stores 100.

Texts follow one rule by kind. Camera texts are 8-bit in the control and map to str
as Latin-1, both ways: a character beyond U+00FF raises UnicodeEncodeError; bytes pass
as they are. File names (the FileName of WriteAllToFile and the like) are the
platform's bytes: a str goes through os.fsencode, bytes and os.PathLike are taken too,
so cam.WriteAllToFile("café.cam") names the same file as every other program does.

Events reach a handler object whose methods are named after them: OnBlackLevelChanged()
for BlackLevelChanged, and OnError(event) for the stock Error event (set
event.cancel_display = True to keep the control from showing its message). They arrive
synchronously, during the call that fired them; what a handler raises is reported as a
RuntimeWarning and never breaks the control, except KeyboardInterrupt and SystemExit,
which the call raises once it has returned. Ctrl-C during AutoSearchComPort cancels the
search; during another call it raises KeyboardInterrupt when the call returns.

The control is single-threaded: calls from a thread other than its creator's raise
RuntimeError, close() included. close() from a handler, during a call of the same
control, takes effect when the outermost call returns; later calls raise RuntimeError.

settings() gives the camera settings as a dictionary, apply_settings(d) sets those of
a dictionary, each through its property.
"""

import inspect as _inspect
import os as _os

from ._xvekk4 import AutomationError, UnknownNameError, __version__
from . import _xvekk4

__all__ = ["Control", "Simulator", "AutomationError", "UnknownNameError", "ErrorEvent",
           "__version__"]

# Properties of the control that are not camera settings. The text views (*Str) of the
# list settings are none either: the index is the setting.
_NOT_SETTINGS = frozenset({"ComPort", "ShowCameraControlWnd", "ShowCommunicationWnd",
                           "ShowAboutWnd"})

_PYTHON_TYPES = {"VT_I2": int, "VT_I4": int, "VT_BOOL": bool, "VT_BSTR": str, "VT_EMPTY": None}


class ErrorEvent:
    """The arguments of the stock Error event; cancel_display may be set by a handler."""

    __slots__ = ("number", "description", "scode", "source", "help_file", "help_context",
                 "cancel_display")

    def __init__(self, number, description, scode, source, help_file, help_context,
                 cancel_display):
        self.number = number
        self.description = description
        self.scode = scode
        self.source = source
        self.help_file = help_file
        self.help_context = help_context
        self.cancel_display = cancel_display

    def __repr__(self):
        return (f"ErrorEvent(number={self.number}, description={self.description!r}, "
                f"scode=0x{self.scode:08X}, source={self.source!r}, "
                f"cancel_display={self.cancel_display})")


def _error_str(self):
    return f"0x{self.scode:08X}: {self.description}"


AutomationError.__str__ = _error_str


def _param_annotation(param):
    """The Python type a parameter takes: file names as the os module takes them."""
    name, vt, _, text_kind = param
    if text_kind == "file name":
        return str | bytes | _os.PathLike
    return _PYTHON_TYPES[vt]


def _type_name(vt):
    python_type = _PYTHON_TYPES.get(vt)
    return "None" if python_type is None else python_type.__name__


def _make_property(dispid, name, vt, help_string):
    def fget(self):
        return self._control.get(dispid)

    def fset(self, value):
        self._control.put(dispid, value)

    doc = f"{name} ({vt}, {_type_name(vt)}): {help_string}"
    return property(fget, fset, doc=doc)


def _make_method(dispid, name, vt, params, help_string):
    in_params = [p for p in params if not p[2]]
    out_params = [p for p in params if p[2]]

    def method(self, *args):
        return self._control.call(dispid, *args)

    method.__name__ = method.__qualname__ = name
    method.__signature__ = _inspect.Signature(
        [_inspect.Parameter("self", _inspect.Parameter.POSITIONAL_ONLY)] +
        [_inspect.Parameter(p[0], _inspect.Parameter.POSITIONAL_ONLY,
                            annotation=_param_annotation(p)) for p in in_params])
    returns = [f"result ({vt})"] if vt != "VT_EMPTY" else ["None"]
    if out_params:
        returns = ["(" + ", ".join([returns[0]] + [f"{p[0]} ({p[1]})" for p in out_params]) + ")"]
    params_text = ", ".join(f"{'[out] ' if p[2] else ''}{p[1]} {p[0]}" for p in params)
    method.__doc__ = f"{name}({params_text}) -> {returns[0]}\n\n{help_string}"
    return method


def _build_control_class():
    dispatch_name, members, event_name, events = _xvekk4.describe()
    namespace = {}
    names = {}
    properties = set()
    for dispid, name, kind, vt, params, help_string in members:
        if kind == "property":
            namespace[name] = _make_property(dispid, name, vt, help_string)
            properties.add(name)
        else:
            namespace[name] = _make_method(dispid, name, vt, params, help_string)
        names[name.lower()] = name
    event_lines = "\n".join(f"    On{name}(){'' if not help_string else ': ' + help_string}"
                            for _, name, _, _, _, help_string in events)
    namespace["_names"] = names
    namespace["_properties"] = frozenset(properties)
    namespace["_settings"] = tuple(
        name for _, name, kind, _, _, _ in members
        if kind == "property" and name not in _NOT_SETTINGS and not name.endswith("Str"))
    namespace["_event_names"] = tuple(name for _, name, _, _, _, _ in events)
    namespace["__doc__"] = (
        f"The XVekK4 control ({dispatch_name}).\n\n"
        "Control(events=None, prompts=None): events is a handler connected at once;\n"
        "prompts(kind, text, caption) receives the control's message boxes and questions\n"
        "(kind 'message' or 'question'; a true result answers Yes) and file dialogs (kind\n"
        "'save-file' or 'open-file' with the filter and the default extension; a path, or\n"
        "None to cancel), by default printed on\n"
        "standard error and answered No.\n\n"
        f"Events of {event_name} (handler methods), and OnError(event) for the stock "
        f"Error event:\n{event_lines}\n")
    return type("Control", (_ControlBase,), namespace)


class _ControlBase:
    __slots__ = ("_control", "__weakref__")

    def __init__(self, events=None, prompts=None):
        object.__setattr__(self, "_control", _xvekk4._Control(prompts))
        if events is not None:
            self.connect(events)

    def connect(self, handler):
        """Connects an event handler; returns a cookie for disconnect()."""
        return self._control.connect(handler)

    def disconnect(self, cookie):
        """Disconnects the handler of `cookie`; False when it was not connected."""
        return self._control.disconnect(cookie)

    def close(self):
        """Destroys the control: its port closes, no event fires. From a handler, during
        a call of this control, it takes effect when the outermost call returns."""
        self._control.close()

    def settings(self):
        """The camera settings as a dictionary, each read through its property."""
        return {name: getattr(self, name) for name in type(self)._settings}

    def apply_settings(self, settings):
        """Sets the camera settings of a dictionary (as settings() gives it), in its
        order, each through its property. Names match in any letter case; a name that
        is no camera setting raises ValueError before anything is set."""
        names = []
        for name in settings:
            canonical = type(self)._names.get(str(name).lower())
            if canonical not in type(self)._settings:
                raise ValueError(f"{name!r} is no camera setting of the control")
            names.append((canonical, settings[name]))
        for canonical, value in names:
            setattr(self, canonical, value)

    def __repr__(self):
        # The port only: a repr must not probe the camera, which fires events and can
        # take the reply timeout.
        if self._control.closed:
            return "<xvekk4.Control closed>"
        try:
            port = self.ComPort
        except AutomationError:
            return "<xvekk4.Control port unknown>"
        except RuntimeError:
            return "<xvekk4.Control of another thread>"
        return f"<xvekk4.Control COM{port}>" if port else "<xvekk4.Control no port>"

    def __enter__(self):
        return self

    def __exit__(self, *exc_info):
        self.close()

    def _canonical(self, name):
        canonical = type(self)._names.get(name.lower())
        if canonical is None:
            # The binding's own answer: DISP_E_UNKNOWNNAME with its text.
            self._control.get_id_of_name(name)
            raise UnknownNameError(f"Unknown name: {name}")
        return canonical

    def __getattr__(self, name):
        # Only names that normal lookup did not find: any letter case of a member.
        if name.startswith("_"):
            raise AttributeError(name)
        return getattr(self, self._canonical(name))

    def __setattr__(self, name, value):
        canonical = self._canonical(name)
        if canonical not in type(self)._properties:
            raise AttributeError(f"{canonical} is a method of the control, not a property")
        type(self).__dict__[canonical].__set__(self, value)

    def __dir__(self):
        return sorted(set(object.__dir__(self)) | set(type(self)._names.values()))


Control = _build_control_class()
Control.__module__ = __name__


class Simulator(_xvekk4._Simulator):
    """A simulated RM-K4 camera on a pseudo-terminal, linked as COM<port>.

    Simulator(*, port=1, ports_dir=None, firmware=131, camera_id=None, model_name=None,
              user_id="", echo="none", delay_ms=0, pace=False, state_file=None,
              factory={}, faults=[])

    ports_dir is the port directory the link goes into; by default the one the control
    uses ($VEKK4_PORTS, else ${XDG_CONFIG_HOME:-~/.config}/VekK4/ports). factory maps
    mnemonics to factory values ({"SU": 40}); faults is a list of (match, kind[, times[,
    value]]) as inject_fault takes them. As a context manager it closes (removes its
    link and its pseudo-terminal) on exit.
    """

    def __enter__(self):
        return self

    def __exit__(self, *exc_info):
        self.close()

    def __repr__(self):
        if self.closed:
            return f"<xvekk4.Simulator COM{self.port} closed>"
        return f"<xvekk4.Simulator COM{self.port} on {self.device}>"

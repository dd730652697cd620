"""Writes the type stubs of the package xvekk4 (__init__.pyi) from the control's
interface description, as the built extension gives it, so that editors and type
checkers know every member of Control with its signature, types and help text.

    generate_stubs.py PACKAGE_PARENT OUTPUT
"""

import sys
import textwrap

# What a value of each automation type is in Python, read and written.
_READ_TYPES = {"VT_I2": "int", "VT_I4": "int", "VT_BOOL": "bool", "VT_BSTR": "str",
               "VT_EMPTY": "None"}
_WRITE_TYPES = dict(_READ_TYPES, VT_BSTR="str | bytes")
_FILE_NAME = "StrOrBytesPath"

_HEADER = '''\
# The types of the package xvekk4, generated from the control's interface description.
import os
from collections.abc import Callable, Mapping, Sequence
from typing import Any, TypeAlias

StrOrBytesPath: TypeAlias = str | bytes | os.PathLike[str] | os.PathLike[bytes]

__version__: str

class AutomationError(Exception):
    """An automation error of the control or of the binding."""
    scode: int
    description: str
    source: str | None

class UnknownNameError(AutomationError, AttributeError):
    """A name that the control's interface does not have (DISP_E_UNKNOWNNAME)."""

class ErrorEvent:
    """The arguments of the stock Error event; cancel_display may be set by a handler."""
    number: int
    description: str
    scode: int
    source: str
    help_file: str
    help_context: int
    cancel_display: bool

class Simulator:
    """A simulated RM-K4 camera on a pseudo-terminal, linked as COM<port>."""
    def __init__(self, *, port: int = 1, ports_dir: StrOrBytesPath | None = None,
                 firmware: int = ..., camera_id: str | None = None,
                 model_name: str | None = None, user_id: str | bytes = "",
                 echo: str = "none", delay_ms: int = 0, pace: bool = False,
                 state_file: StrOrBytesPath | None = None, factory: Mapping[str, int] = ...,
                 faults: Sequence[Sequence[Any]] = ...) -> None: ...
    @property
    def port(self) -> int: ...
    @property
    def closed(self) -> bool: ...
    @property
    def device(self) -> str: ...
    @property
    def link_path(self) -> str: ...
    @property
    def user_id(self) -> str: ...
    def close(self) -> None: ...
    def inject_fault(self, match: str | bytes, kind: str, times: int = 1,
                     value: int | str | bytes | None = None) -> None: ...
    def clear_faults(self) -> None: ...
    def hang_up(self) -> None: ...
    def received_lines(self) -> list[bytes]: ...
    def clear_received(self) -> None: ...
    def setting(self, mnemonic: str) -> int: ...
    def __enter__(self) -> Simulator: ...
    def __exit__(self, *exc_info: object) -> None: ...

class Control:
    """The XVekK4 control: its properties are attributes, its methods callables."""
    def __init__(self, events: object | None = None,
                 prompts: Callable[[str, str, str], object] | None = None) -> None: ...
    def connect(self, handler: object) -> int: ...
    def disconnect(self, cookie: int) -> bool: ...
    def close(self) -> None: ...
    def settings(self) -> dict[str, int | str]: ...
    def apply_settings(self, settings: Mapping[str, int | str | bytes]) -> None: ...
    def __enter__(self) -> Control: ...
    def __exit__(self, *exc_info: object) -> None: ...
'''


def _docstring(text, indent):
    if not text:
        return ""
    body = text.replace("\\", "\\\\").replace('"""', '\\"""')
    return textwrap.indent(f'"""{body}"""\n', indent)


def _property(name, vt, help_string):
    return (f"    @property\n"
            f"    def {name}(self) -> {_READ_TYPES[vt]}:\n"
            f"{_docstring(help_string, ' ' * 8) or '        ...' + chr(10)}"
            f"    @{name}.setter\n"
            f"    def {name}(self, value: {_WRITE_TYPES[vt]}) -> None: ...\n")


def _method(name, vt, params, help_string):
    inputs = ["self"]
    outputs = [_READ_TYPES[vt]] if vt != "VT_EMPTY" else []
    for param_name, param_vt, is_out, text_kind in params:
        if is_out:
            outputs.append(_READ_TYPES[param_vt])
        else:
            python_type = _FILE_NAME if text_kind == "file name" else _WRITE_TYPES[param_vt]
            inputs.append(f"{param_name}: {python_type}")
    if not outputs:
        result = "None"
    elif len(outputs) == 1:
        result = outputs[0]
    else:
        result = f"tuple[{', '.join(outputs)}]"
    # The parameters are positional, as automation passes them.
    signature = ", ".join(inputs[:1] + inputs[1:] + (["/"] if len(inputs) > 1 else []))
    return (f"    def {name}({signature}) -> {result}:\n"
            f"{_docstring(help_string, ' ' * 8) or '        ...' + chr(10)}")


def stubs(description):
    _, members, _, _ = description
    parts = [_HEADER]
    for _, name, kind, vt, params, help_string in members:
        if kind == "property":
            parts.append(_property(name, vt, help_string))
        else:
            parts.append(_method(name, vt, params, help_string))
    return "".join(parts)


def main(package_parent, output):
    sys.path.insert(0, package_parent)
    from xvekk4 import _xvekk4
    with open(output, "w", encoding="utf-8") as stub:
        stub.write(stubs(_xvekk4.describe()))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])

"""Runs the Python example of the README (the python block of "Scripting from Python")
and checks what it prints."""

import contextlib
import io
import re
import sys

readme = open(sys.argv[1], encoding="utf-8").read()
section = readme.split("## Scripting from Python", 1)[1]
example = re.search(r"```python\n(.*?)```", section, re.S).group(1)
output = io.StringIO()
with contextlib.redirect_stdout(output):
    exec(compile(example, "README example", "exec"), {"__name__": "__main__"})
printed = output.getvalue()
print(printed)
for expected in ("online: True", "read all: 0", "black level 100 in 0 .. 255 camera has 100",
                 "camera ID: K4-0042", "refused: 0x8002000A", "Error 380", "online: False"):
    if expected not in printed:
        sys.exit(f"the README example did not print {expected!r}")

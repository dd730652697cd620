#!/usr/bin/env python3
"""Writes the bash completion file of one program: its options as its --help lists
them and, with --describe, the property and method names of the control's dispatch
interface as `k4ctl --describe` prints it. The program runs in an empty environment
of its own, so the file does not depend on the build machine.

    make_completion.py PROGRAM COMMON_FILE OUTPUT [--describe]
"""
import os
import re
import subprocess
import sys
import tempfile

# "  -s, --state FILE", "  -h,--help  Print...", "  --trace <FILE>  Append...",
# "      --machine     use ...".
OPTION_LINE = re.compile(r"^ {2,8}(-\w)?(?:,\s?)?(--[\w-]+)?(?: (\S+))?(?: {2,}|$)")
# '[id(12), helpstring("...")] short BlackLevel;' and '[id(33)] short WriteAllToCamera();'
# of the first dispinterface, which is the control's own (the second is its events'):
# the attributes in brackets (quoted texts may hold any bracket), then the declaration.
MEMBER_LINE = re.compile(r'^\s*\[(?:[^\]"]|"(?:[^"\\]|\\.)*")*\]\s*[\w ]+?\*? (\w+)\s*[;(]')


def run(program, argument, home):
    environment = {"PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8", "HOME": home,
                   "XDG_CONFIG_HOME": os.path.join(home, "config"),
                   "VEKK4_PORTS": os.path.join(home, "ports"), "QT_QPA_PLATFORM": "offscreen"}
    return subprocess.run([program, argument], env=environment, check=True,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          text=True).stdout


def options_of(help_text):
    options, valued = [], []
    for line in help_text.splitlines():
        match = OPTION_LINE.match(line)
        if not match or not (match.group(1) or match.group(2)):
            continue
        names = [name for name in match.group(1, 2) if name and name not in options]
        options += names
        if match.group(3):
            valued += names
    return options, valued


def members_of(description):
    block = description.split("dispinterface ", 2)[1]
    return [match.group(1) for match in map(MEMBER_LINE.match, block.splitlines()) if match]


def main():
    program, common_file, output = sys.argv[1:4]
    describe = "--describe" in sys.argv[4:]
    name = os.path.basename(program)
    with tempfile.TemporaryDirectory() as home:
        options, valued = options_of(run(program, "--help", home))
        words = members_of(run(program, "--describe", home)) if describe else []
    if not options:
        sys.exit(f"make_completion.py: no options found in the help of {name}")
    variable = re.sub(r"[^a-z0-9]", "_", name)
    with open(common_file, encoding="utf-8") as common:
        body = common.read()
    with open(output, "w", encoding="utf-8") as out:
        out.write(f"# bash completion of {name}\n")
        out.write(f"_vekk4_{variable}_options='{' '.join(options)}'\n")
        out.write(f"_vekk4_{variable}_valued='{' '.join(valued)}'\n")
        out.write(f"_vekk4_{variable}_words='{' '.join(words)}'\n")
        out.write(body)
        out.write(f"complete -o default -F _vekk4_complete {name}\n")


if __name__ == "__main__":
    main()

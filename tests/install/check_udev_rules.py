"""Checks that a udev rules file is well formed: every rule a comma-separated list of
KEY[{attr}] OP "value" with known operators, matches before assignments, and the keys
the example promises (ModemManager told off, uaccess)."""

import re
import sys

PAIR = re.compile(r'\s*([A-Z_]+)(\{[^}]+\})?\s*(==|!=|\+=|-=|:=|=)\s*"([^"]*)"\s*(,|$)')


def pairs(rule):
    position = 0
    while position < len(rule):
        match = PAIR.match(rule, position)
        if not match:
            sys.exit(f"not a KEY OP \"value\" pair at: {rule[position:]!r}")
        yield match.group(1), match.group(3), match.group(4)
        position = match.end()


text = open(sys.argv[1], encoding="ascii").read()
rules = [line for line in text.splitlines() if line.strip() and not line.lstrip().startswith("#")]
if not rules:
    sys.exit("no rules")
seen = {}
for rule in rules:
    assigning = False
    for key, op, value in pairs(rule):
        if op in ("==", "!="):
            if assigning:
                sys.exit(f"a match after an assignment in: {rule}")
        else:
            assigning = True
        seen.setdefault(key, []).append(value)
if "1" not in seen.get("ENV", []):
    sys.exit("ID_MM_DEVICE_IGNORE is not set")
if "uaccess" not in seen.get("TAG", []):
    sys.exit("no uaccess tag")
if "ID_MM_DEVICE_IGNORE" not in text:
    sys.exit("ModemManager is not told to leave the port alone")
print(f"{len(rules)} rule(s) well formed")

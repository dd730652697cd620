#!/usr/bin/python3
"""One property get and one method call through the xvekk4 package against the same
through C++ Invoke (no camera traffic), as time per call and as a ratio.

    PYTHONPATH=<build>/hosts/python bench/python_invoke_bench.py <build>/bench/k4bench_invoke
"""

import subprocess
import sys
import timeit

import xvekk4

CALLS = 200_000


def per_call_ns(statement, cam):
    timer = timeit.Timer(statement, globals={"cam": cam})
    best = min(timer.repeat(repeat=5, number=CALLS // 5))
    return best / (CALLS // 5) * 1e9


def main():
    cpp = dict(line.split() for line in subprocess.run(
        [sys.argv[1], str(CALLS)], check=True, capture_output=True, text=True).stdout.splitlines())
    with xvekk4.Control() as cam:
        python = {
            "property_get_ns": per_call_ns("cam.BlackLevel", cam),
            "method_call_ns": per_call_ns("cam.GetMinMaxBlackLevel()", cam),
        }
    for key, label in (("property_get_ns", "property get (BlackLevel)"),
                       ("method_call_ns", "method call (GetMinMaxBlackLevel)")):
        native = float(cpp[key])
        print(f"{label}: Python {python[key]:.0f} ns, C++ Invoke {native:.0f} ns, "
              f"ratio {python[key] / native:.2f}, overhead {(python[key] - native) / 1000:.2f} us")


if __name__ == "__main__":
    main()

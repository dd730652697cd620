#!/usr/bin/python3
"""What `import xvekk4` costs: the time of the import (best of several fresh
interpreters), the shared objects it brings in (and which of them are Qt's) and the
interpreter's resident memory afterwards, against a bare interpreter's.

    PYTHONPATH=<build>/hosts/python bench/python_import_bench.py
"""

import os
import subprocess
import sys

RUNS = 7

# Run in a fresh interpreter each time: the import happens once per process.
PROBE = r"""
import os, sys, time
start = time.perf_counter()
if sys.argv[1]:
    __import__(sys.argv[1])
elapsed = (time.perf_counter() - start) * 1000
objects = {line.split()[-1] for line in open("/proc/self/maps") if ".so" in line}
rss = next(line for line in open("/proc/self/status") if line.startswith("VmRSS")).split()[1]
qt = sorted(os.path.basename(name) for name in objects if "libQt" in name)
print(f"{elapsed:.2f} {len(objects)} {int(rss) / 1024:.1f} {','.join(qt) or 'none'}")
"""


def measure(module):
    runs = []
    for _ in range(RUNS):
        line = subprocess.run([sys.executable, "-c", PROBE, module], check=True,
                              capture_output=True, text=True, env=os.environ).stdout.split()
        runs.append(line)
    best = min(runs, key=lambda run: float(run[0]))
    return float(best[0]), int(best[1]), float(best[2]), best[3]


def main():
    bare = measure("")
    package = measure("xvekk4")
    print(f"interpreter alone: {bare[1]} shared objects, {bare[2]:.1f} MiB")
    print(f"import xvekk4: {package[0]:.1f} ms (best of {RUNS}), {package[1]} shared objects "
          f"({package[1] - bare[1]} more), {package[2]:.1f} MiB; Qt: {package[3]}")


if __name__ == "__main__":
    main()

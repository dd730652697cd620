#!/usr/bin/env bash
# The exchange of VekK4Comm on Linux and under wine, side by side, each on a fresh k4sim:
#   bench/wine_exchange_bench.sh NATIVE_BUILD WINDOWS_BUILD [EXCHANGES]
# (scripts/windows makes both builds: build/windows/native and build/windows/win64.)
# Wine runs inside tests/windows/wine-sandbox, with a prefix in WINDOWS_BUILD.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
native=$(cd "$1" && pwd) windows=$(cd "$2" && pwd) count=${3:-50}
scratch=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$scratch"' EXIT

echo "== Linux ($native)"
VEKK4_PORTS="$scratch" "$native/sim/k4sim" --link COM1 >/dev/null &
for _ in $(seq 100); do [ -L "$scratch/COM1" ] && break; sleep 0.05; done
VEKK4_PORTS="$scratch" "$native/bench/k4bench_exchange" 1 "$count"

echo "== Windows under wine ($windows)"
"$root/tests/windows/wine-sandbox" --k4sim "$native/sim/k4sim" --prefix "$windows/../wineprefix" \
    --bind "$native" --bind "$windows" -- \
    "$root/tests/windows/wine-run" "$windows/bin/k4bench_exchange.exe" 1 "$count"

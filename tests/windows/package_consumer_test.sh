#!/usr/bin/env bash
# The package as an integrator gets it: packs the zip (CPack), checks its layout, builds
# hosts/vekk4comm_example.c with MinGW against the package's header and import library
# alone, and runs it under wine on the simulated camera of wine-sandbox; then links a
# program as MSVC's linker does (clang for the MSVC target, lld-link) against the MSVC
# import library, without any runtime library, and runs that too.
#   package_consumer_test.sh BUILD_DIR C_COMPILER EXAMPLE_SOURCE NM ARCHITECTURE
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$1 cc=$2 example=$3 nm=$4 architecture=$5
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -G ZIP -B "$scratch/pack" >/dev/null)
zip=$(ls "$scratch"/pack/vekk4-*-win*.zip)
unzip -q "$zip" -d "$scratch/package"
cd "$scratch/package"
for file in bin/VekK4Comm.dll bin/k4ctl.exe lib/libVekK4Comm.dll.a lib/VekK4Comm.def \
            lib/VekK4Comm.lib include/VekK4Comm.h README-Windows.md; do
    [ -f "$file" ] || { echo "the package lacks $file" >&2; exit 1; }
done
# The MSVC import library names the eight functions, and nothing else.
exports=$("$nm" lib/VekK4Comm.lib | awk '$2 == "T" && $3 !~ /^__imp_/ { sub(/^_/, "", $3); print $3 }' | sort)
expected=$(grep -o 'VekK4[A-Za-z]*' lib/VekK4Comm.def | grep -v '^VekK4Comm$' | sort)
[ "$exports" = "$expected" ] || { echo "VekK4Comm.lib exports: $exports" >&2; exit 1; }

"$cc" -std=c99 -Wall -Werror -I include -o consumer.exe "$example" lib/libVekK4Comm.dll.a
cp bin/VekK4Comm.dll .
"$here/wine-run" consumer.exe "$K4_WINE_COM_EXAMPLE" >run.txt
grep -q "^VekK4InitComm(COM$K4_WINE_COM_EXAMPLE) *-> 0" run.txt
grep -q '^VekK4ExitComm *-> 0' run.txt
grep -q '"RM-K4"' run.txt
echo "the example built against $(basename "$zip") talked to the camera on COM$K4_WINE_COM_EXAMPLE"

# The MSVC import library in use: the entry point returns 40 - VekK4InitComm(0), which is
# 41 when the DLL answered "invalid argument".
cat >msvc_probe.c <<'PROBE'
#include "VekK4Comm.h"
int start(void) { return 40 - VekK4InitComm(0); }
PROBE
clang --target="$architecture-pc-windows-msvc" -ffreestanding -Wall -Werror -I include \
    -c msvc_probe.c -o msvc_probe.obj
lld-link /nologo /entry:start /subsystem:console /nodefaultlib msvc_probe.obj lib/VekK4Comm.lib \
    /out:msvc_probe.exe
status=0
"$here/wine-run" msvc_probe.exe || status=$?
[ "$status" = 41 ] || { echo "the program linked against VekK4Comm.lib exited with $status" >&2; exit 1; }
echo "a program linked by lld-link against VekK4Comm.lib called the DLL"

#!/usr/bin/env bash
# Installs the build into a temporary prefix, then builds and runs two programs of an
# outside project against it (one through find_package, one through pkg-config) and
# the Python package from there, each talking to the installed k4sim; checks the man
# pages and the desktop files where they were installed.
#   install_test.sh BUILD_DIR "EXTRA COMPILER FLAGS"
set -euo pipefail
build=$1
flags=${2:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scratch=$(mktemp -d)
sim_pid=
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" > "$scratch/install.log"
libdir=$(cd "$prefix" && ls -d lib*/ | head -n1)
libdir=${libdir%/}
[ -L "$prefix/$libdir/libVekK4Comm.so" ] || fail "no libVekK4Comm.so link"
readelf -d "$prefix/$libdir/libVekK4Comm.so" | grep -q 'SONAME.*libVekK4Comm.so.1' ||
    fail "libVekK4Comm.so has no SONAME libVekK4Comm.so.1"
for program in k4ctl k4sim k4ports; do
    [ -x "$prefix/bin/$program" ] || fail "$program not installed"
done

export VEKK4_PORTS=$scratch/ports XDG_CONFIG_HOME=$scratch/config
"$prefix/bin/k4sim" --link COM1 --model-name RM-K4C > "$scratch/device" &
sim_pid=$!
for _ in $(seq 50); do [ -s "$scratch/device" ] && break; sleep 0.1; done
[ -s "$scratch/device" ] || fail "the installed k4sim did not start"

# An outside CMake project through find_package(VekK4).
cmake -S "$here/cmake-consumer" -B "$scratch/cmake-consumer" -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
      -DCMAKE_BUILD_RPATH="$prefix/$libdir" > "$scratch/consumer.log" ||
    { cat "$scratch/consumer.log"; fail "find_package(VekK4) failed"; }
cmake --build "$scratch/cmake-consumer" >> "$scratch/consumer.log" ||
    { cat "$scratch/consumer.log"; fail "the CMake consumer did not build"; }
"$scratch/cmake-consumer/consumer" | tee "$scratch/cmake-consumer.out"
grep -q "XVekK4: online yes" "$scratch/cmake-consumer.out" || fail "CMake consumer"

# An outside C program through pkg-config.
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
# shellcheck disable=SC2046,SC2086
cc $flags -o "$scratch/pc-consumer" "$here/pkgconfig-consumer/consumer.c" \
   $(pkg-config --cflags --libs vekk4comm) -Wl,-rpath,"$prefix/$libdir"
"$scratch/pc-consumer" | tee "$scratch/pc-consumer.out"
grep -q "model name RM-K4C" "$scratch/pc-consumer.out" || fail "pkg-config consumer"

# The Python package from the prefix.
if [ -d "$prefix/$libdir/python3/dist-packages/xvekk4" ]; then
    PYTHONPATH=$prefix/$libdir/python3/dist-packages LD_PRELOAD=${K4_PYTHON_PRELOAD:-} \
        /usr/bin/python3 -c '
import xvekk4
with xvekk4.Control() as cam:
    cam.ComPort = 1
    assert cam.GetIsOnline(), "python: not online"
    print("python: online, model", cam.GetModelName()[1])
' || fail "the installed Python package"
fi

# Man pages and desktop files where users look for them.
for page in k4ctl k4sim k4ports; do
    file=$prefix/share/man/man1/$page.1
    [ -s "$file" ] || fail "no man page $page.1"
    grep -q '^\.SH ENVIRONMENT' "$file" || fail "$page.1 has no ENVIRONMENT section"
done
grep -q '^\.SH "EXIT STATUS"' "$prefix/share/man/man1/k4ctl.1" || fail "k4ctl.1 has no EXIT STATUS"
grep -qx '\.B 4' "$prefix/share/man/man1/k4ctl.1" || fail "k4ctl.1 lacks exit status 4"
# Reproducible and true: nothing of the build machine, no warning captured.
for page in "$prefix"/share/man/man1/*.1; do
    grep -q -e "$(cd "$build" && pwd -P)" -e QStandardPaths "$page" &&
        fail "$(basename "$page") holds the build machine's path or a warning"
    grep -q '^\.TH K4' "$page" || fail "$(basename "$page") has no K4... title"
done
if [ -f "$prefix/share/applications/com.example.vekk4.k4tool.desktop" ]; then
    desktop-file-validate "$prefix/share/applications/com.example.vekk4.k4tool.desktop"
    appstreamcli validate --no-net --pedantic \
        "$prefix/share/metainfo/com.example.vekk4.k4tool.metainfo.xml"
fi
[ -f "$prefix/share/doc/vekk4/examples/70-vekk4-serial.rules" ] || fail "no udev rule example"
echo "install test passed"

#!/usr/bin/env bash
# Checks the Debian packages that scripts/packages built: lintian, their contents,
# dependencies and maintainer scripts; then unpacks them into a temporary root and runs
# the programs and the Python module from there against the packaged k4sim, and
# packages a consumer of libvekk4comm1 to see the dependency it gets.
#   deb_test.sh PACKAGE_DIR
set -euo pipefail
dir=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scratch=$(mktemp -d)
sim_pid=
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

version=$(dpkg-parsechangelog -l "$dir/src/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
deb() { echo "$dir/${1}_${version}_${arch}.deb"; }
for package in libvekk4comm1 libvekk4comm-dev vekk4 python3-xvekk4; do
    [ -f "$(deb $package)" ] || fail "no package $package"
done

# ---- lintian: no errors, no warnings.
lintian --fail-on error,warning "$dir/vekk4_${version}_${arch}.changes" || fail "lintian"

# ---- Contents: every file where Debian's layout puts it, in its package.
contents_of() { dpkg-deb -c "$(deb "$1")" | awk '{print $6}'; }
expect_files() {  # package file...
    local package=$1 contents
    shift
    contents=$(contents_of "$package")
    for file in "$@"; do
        grep -qx -- "./$file" <<<"$contents" || fail "$package lacks /$file"
    done
}
lib=usr/lib/$triplet
expect_files libvekk4comm1 "$lib/libVekK4Comm.so.1" "$lib/libVekK4Comm.so.1.0.1"
expect_files libvekk4comm-dev usr/include/VekK4Comm.h "$lib/libVekK4Comm.so" \
    "$lib/pkgconfig/vekk4comm.pc" "$lib/cmake/VekK4/VekK4Config.cmake" \
    "$lib/cmake/VekK4/VekK4CommTargets.cmake"
expect_files vekk4 usr/bin/k4ctl usr/bin/k4sim usr/bin/k4tool usr/bin/k4ports usr/bin/k4regsvr \
    "$lib/vekk4/libXVekK4.so" "$lib/vekk4/libXVekK4Ui.so" \
    "$lib/cmake/VekK4/XVekK4Targets.cmake" \
    usr/include/XVekK4/module/XVekK4Module.h usr/share/man/man1/k4ctl.1.gz \
    usr/share/bash-completion/completions/k4ctl usr/share/doc/vekk4/manual/index.html \
    usr/share/applications/com.example.vekk4.k4tool.desktop
expect_files python3-xvekk4 usr/lib/python3/dist-packages/xvekk4/__init__.py
grep -q "xvekk4/_xvekk4\.cpython-.*\.so$" <<<"$(contents_of python3-xvekk4)" ||
    fail "python3-xvekk4 lacks the extension module"
grep -q "\.so\.1" <<<"$(contents_of vekk4)" && fail "vekk4 holds the library of libvekk4comm1"

# ---- Dependencies, from the binaries and the symbols file.
depends() { dpkg-deb -f "$(deb "$1")" Depends; }
expect_depends() {  # package pattern...
    local package=$1 list
    shift
    list=$(depends "$package")
    for pattern in "$@"; do
        grep -Eq -- "$pattern" <<<"$list" || fail "$package: Depends: $list lacks $pattern"
    done
}
python_version=$(/usr/bin/python3 -c 'import sys; print("%d.%d" % sys.version_info[:2])')
expect_depends libvekk4comm1 'libc6 \(>='
expect_depends libvekk4comm-dev "libvekk4comm1 \\(= $version\\)"
expect_depends vekk4 "libvekk4comm1 \\(>= $version\\)" 'libqt6widgets6' 'libqt6svg6'
expect_depends python3-xvekk4 "vekk4 \\(= $version\\)" "python3 \\(>= $python_version~\\)" \
    'python3 \(<< '
dpkg-deb --ctrl-tarfile "$(deb libvekk4comm1)" | tar -xO ./symbols ./triggers > "$scratch/lib.ctrl"
grep -q "^ VekK4InitComm@Base $version" "$scratch/lib.ctrl" || fail "no symbols file"
grep -q "activate-noawait ldconfig" "$scratch/lib.ctrl" || fail "no ldconfig trigger"

# ---- Maintainer scripts: machine-wide registration; nothing left after a purge.
control_file() { dpkg-deb --ctrl-tarfile "$(deb "$1")" | tar -xO "./$2"; }
module=/$lib/vekk4/libXVekK4.so
grep -q "k4regsvr --machine -s $module" <<<"$(control_file vekk4 postinst)" ||
    fail "postinst does not register the control"
grep -q "k4regsvr --machine -u -s $module" <<<"$(control_file vekk4 prerm)" ||
    fail "prerm does not unregister the control"
grep -q "rm -rf /var/lib/vekk4" <<<"$(control_file vekk4 postrm)" || fail "postrm purge keeps the registry"
grep -q py3clean <<<"$(control_file python3-xvekk4 prerm)" || fail "no py3clean in python3-xvekk4's prerm"

# ---- The unpacked packages at work in a temporary root.
root=$scratch/root
for package in libvekk4comm1 libvekk4comm-dev vekk4 python3-xvekk4; do
    dpkg-deb -x "$(deb "$package")" "$root"
done
# Hardening: every binary binds now, has a read-only relocation table and calls the
# fortified functions of the C library (the checked _chk variants).
for binary in "$root"/usr/bin/* "$root/$lib"/libVekK4Comm.so.1 "$root/$lib"/vekk4/*.so \
              "$root"/usr/lib/python3/dist-packages/xvekk4/_xvekk4.*.so; do
    dynamic=$(readelf -dW "$binary")
    grep -Eq 'BIND_NOW|FLAGS.*NOW' <<<"$dynamic" || fail "$binary does not bind now"
    grep -q GNU_RELRO <<<"$(readelf -lW "$binary")" || fail "$binary has no RELRO"
    grep -q '_chk@' <<<"$(readelf --dyn-syms -W "$binary")" || fail "$binary is not fortified"
done

export VEKK4_PORTS=$scratch/ports XDG_CONFIG_HOME=$scratch/config
export VEKK4_MACHINE_REGISTRY=$scratch/machine-registry  # not the machine's own
export LD_LIBRARY_PATH=$root/$lib  # what ld.so.conf gives the installed library
"$root/usr/bin/k4sim" --link COM1 --model-name RM-K4C > "$scratch/device" &
sim_pid=$!
for _ in $(seq 50); do [ -s "$scratch/device" ] && break; sleep 0.1; done
[ -s "$scratch/device" ] || fail "the packaged k4sim did not start"
"$root/usr/bin/k4ctl" ComPort=1 GetModelName > "$scratch/k4ctl.out" 2>/dev/null ||
    fail "the packaged k4ctl"
grep -q "RM-K4C" "$scratch/k4ctl.out" || fail "the packaged k4ctl: $(cat "$scratch/k4ctl.out")"
# The control's windows, which the module loads from its own directory.
QT_QPA_PLATFORM=offscreen "$root/usr/bin/k4ctl" --windows ShowAboutWnd > "$scratch/windows.out" \
    2>&1 || fail "the packaged k4ctl --windows: $(cat "$scratch/windows.out")"
PYTHONPATH=$root/usr/lib/python3/dist-packages PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c '
import xvekk4
with xvekk4.Control() as cam:
    cam.ComPort = 1
    assert cam.GetModelName()[1] == "RM-K4C", "python: wrong model"
' || fail "the packaged Python module"

# ---- A consumer of libvekk4comm1, built against libvekk4comm-dev and packaged: its
# dependency comes from the symbols file.
consumer=$scratch/consumer
mkdir -p "$consumer/debian" "$consumer/pkg/DEBIAN" "$consumer/pkg/usr/bin"
# shellcheck disable=SC2046
cc -o "$consumer/pkg/usr/bin/vekk4-consumer" "$here/pkgconfig-consumer/consumer.c" \
    -I"$root/usr/include" $(PKG_CONFIG_SYSROOT_DIR=$root PKG_CONFIG_LIBDIR=$root/$lib/pkgconfig \
                            pkg-config --cflags --libs vekk4comm)
grep -q "model name RM-K4C" <<<"$("$consumer/pkg/usr/bin/vekk4-consumer")" || fail "the consumer"
grep -q -- "-I" <<<"$(PKG_CONFIG_LIBDIR=$root/$lib/pkgconfig pkg-config --cflags vekk4comm)" &&
    fail "the .pc file names an include directory"
dpkg-deb -R "$(deb libvekk4comm1)" "$scratch/libvekk4comm1"
cat > "$consumer/debian/control" <<CONTROL
Source: vekk4-consumer
Maintainer: Test <test@example.com>

Package: vekk4-consumer
Architecture: any
Depends: \${shlibs:Depends}
Description: a program of VekK4Comm
 One query on COM1.
CONTROL
printf 'vekk4-consumer (1) unstable; urgency=low\n\n  * Test.\n\n -- Test <test@example.com>  %s\n' \
    "$(date -R)" > "$consumer/debian/changelog"
(cd "$consumer" &&
    dpkg-shlibdeps -S"$scratch/libvekk4comm1" -Tdebian/substvars pkg/usr/bin/vekk4-consumer &&
    dpkg-gencontrol -pvekk4-consumer -Ppkg -Tdebian/substvars) > "$scratch/consumer.log" 2>&1 ||
    { cat "$scratch/consumer.log"; fail "the consumer cannot be packaged"; }
dpkg-deb --build "$consumer/pkg" "$consumer/vekk4-consumer.deb" > /dev/null
dpkg-deb -f "$consumer/vekk4-consumer.deb" Depends | tee "$scratch/consumer.depends"
grep -q "libvekk4comm1 (>= $version)" "$scratch/consumer.depends" ||
    fail "the consumer does not depend on libvekk4comm1"
echo "Debian packages passed"

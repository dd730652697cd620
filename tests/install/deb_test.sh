#!/usr/bin/env bash
# Builds the Debian package with CPack and checks its dependencies and contents.
#   deb_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch" > "$scratch/cpack.log") ||
    { cat "$scratch/cpack.log"; fail "cpack failed"; }
package=$(ls "$scratch"/vekk4_*.deb)
depends=$(dpkg-deb -f "$package" Depends)
echo "Depends: $depends"
for runtime in libc6 libstdc++6 python3; do
    grep -q "$runtime" <<<"$depends" || fail "the package does not depend on $runtime"
done
contents=$(dpkg-deb -c "$package")
for file in ./usr/bin/k4ctl ./usr/bin/k4sim ./usr/include/VekK4Comm.h /cmake/VekK4/VekK4Config.cmake \
            /pkgconfig/vekk4comm.pc libVekK4Comm.so.1 ./usr/share/man/man1/k4ctl.1; do
    grep -q -- "$file" <<<"$contents" || fail "the package lacks $file"
done
echo "Debian package $(basename "$package") passed"

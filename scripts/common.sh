# Helpers of the demo and screenshot commands; sourced, not run.
#   k4_build            installs what is missing and builds the programs (Release) in $build
#   k4_start_k4sim ...  k4sim as COM1 in a port directory and profile of the script's own
#                       (removed on exit); extra arguments go to k4sim

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${K4_BUILD_DIR:-$root/build/demo}

k4_build() {
    "$root/scripts/install-deps"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DK4_BUILD_TESTS=OFF \
          -DK4_BUILD_BENCH=OFF >/dev/null
    cmake --build "$build" -j "$(nproc)"
}

# A port directory and profile of the script's own: nothing of the user's is touched.
scratch=$(mktemp -d)
sim_pid=
k4_cleanup() {
    if [ -n "$sim_pid" ]; then
        kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    fi
    rm -rf "$scratch"
}
trap k4_cleanup EXIT
export VEKK4_PORTS=$scratch/ports XDG_CONFIG_HOME=$scratch/config

k4_start_k4sim() {
    "$build/sim/k4sim" --link COM1 "$@" > "$scratch/device" &
    sim_pid=$!
    for _ in $(seq 50); do [ -s "$scratch/device" ] && break; sleep 0.1; done
    [ -s "$scratch/device" ] || { echo "k4sim did not start" >&2; exit 1; }
    echo "k4sim serves COM1 on $(cat "$scratch/device")"
}

k4_has_display() {
    [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]
}

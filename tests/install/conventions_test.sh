#!/usr/bin/env bash
# The option conventions that every program of the system keeps: -h/--help and
# -V/--version print on standard output and exit 0; an unknown option is a usage error
# (its message, then the pointer to --help, exit status 2); output that cannot be
# written fails with the system's reason (k4ctl with 4, the others with 1). Runs each
# program without a display or session directory, as root in a container would.
#   conventions_test.sh VERSION PROGRAM_PATH...
set -uo pipefail
version=$1
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export VEKK4_PORTS=$scratch/ports XDG_CONFIG_HOME=$scratch/config HOME=$scratch
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_RUNTIME_DIR
failures=0

check_program() {  # path: prints one line per broken convention
    local path=$1 name=${1##*/} status
    for option in --help -h; do
        "$path" "$option" > "$scratch/out" 2> "$scratch/err"
        status=$?
        [ "$status" -eq 0 ] || echo "$option exits $status"
        grep -q '^Usage: ' "$scratch/out" || echo "$option prints no 'Usage: ' line"
        grep -q XDG_RUNTIME_DIR "$scratch/err" && echo "$option warns: $(head -n1 "$scratch/err")"
    done
    for option in --version -V; do
        "$path" "$option" > "$scratch/out" 2> "$scratch/err"
        status=$?
        [ "$status" -eq 0 ] || echo "$option exits $status"
        [ "$(head -n1 "$scratch/out")" = "$name $version" ] ||
            echo "$option prints '$(head -n1 "$scratch/out")', not '$name $version'"
    done
    "$path" --bogus > /dev/null 2> "$scratch/err"
    status=$?
    [ "$status" -eq 2 ] || echo "--bogus exits $status, not 2"
    for line in "$name: unknown option '--bogus'" "Try '$name --help' for more information."; do
        grep -qxF -- "$line" "$scratch/err" || echo "--bogus does not say: $line"
    done
    local lost=1
    [ "$name" = k4ctl ] && lost=4
    for option in --help --version; do
        "$path" "$option" > /dev/full 2> "$scratch/err"
        status=$?
        [ "$status" -eq "$lost" ] || echo "$option >/dev/full exits $status, not $lost"
        grep -q "No space left on device" "$scratch/err" ||
            echo "$option >/dev/full does not say 'No space left on device'"
    done
}

for path in "$@"; do
    name=${path##*/}
    check_program "$path" > "$scratch/report"
    [ -s "$scratch/report" ] || { echo "$name: keeps the conventions"; continue; }
    sed "s/^/FAIL: $name: /" "$scratch/report" >&2
    failures=$((failures + 1))
done
exit "$failures"

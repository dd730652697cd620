#!/usr/bin/env bash
# k4ctl.exe under wine prints the very JSON lines that k4ctl prints on Linux for the
# same session, each against a fresh k4sim: the Linux one through a port directory, the
# Windows one as COM11 of the wine prefix (inside wine-sandbox).
#   k4ctl_json_test.sh K4CTL_EXE NATIVE_K4CTL K4SIM
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
k4ctl_exe=$1 native_k4ctl=$2
export K4SIM=$3
scratch=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$scratch"' EXIT

calls=(--json ComPort=11 ReadAllFromCamera ShutterSpeedIndex=5 ShutterSpeedStr BlackLevel=100
       WhiteClip=180 "UserID=Line 3" UserID GetCameraID GetModelName "GetValidShutterSpeed(3, _)"
       "StoreSettings(1)" GetEEPROMCurrentAreaNo BlackLevel=300 BlackLevel)

mkdir -p "$scratch/ports" "$scratch/config"
VEKK4_PORTS="$scratch/ports" "$K4SIM" --link COM11 >"$scratch/linux-sim.out" &
"$here/k4sim-on-com" 11 &
for _ in $(seq 100); do
    [ -L "$scratch/ports/COM11" ] && [ -L "$WINEPREFIX/dosdevices/com11" ] && break
    sleep 0.05
done

status=0
VEKK4_PORTS="$scratch/ports" XDG_CONFIG_HOME="$scratch/config" \
    "$native_k4ctl" --keep-going "${calls[@]}" >"$scratch/linux.json" 2>/dev/null || status=$?
windows_status=0
"$here/wine-run" "$k4ctl_exe" --keep-going "${calls[@]}" >"$scratch/windows.json" \
    2>/dev/null || windows_status=$?

if ! diff -u "$scratch/linux.json" "$scratch/windows.json"; then
    echo "k4ctl.exe's JSON lines differ from k4ctl's" >&2
    exit 1
fi
[ "$status" = "$windows_status" ] || { echo "exit $status on Linux, $windows_status under wine" >&2; exit 1; }
grep -q '"call":"ReadAllFromCamera"' "$scratch/windows.json" || { echo "no session ran" >&2; exit 1; }
echo "identical: $(wc -l <"$scratch/windows.json") lines, exit status $status"

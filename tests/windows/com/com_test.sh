#!/usr/bin/env bash
# The COM server XVekK4.dll under wine, as an integrator's script or installer uses it;
# inside the sandbox of tests/windows/wine-sandbox only (through wine-run).
#   com_test.sh registration XVEKK4_DLL VEKK4COMM_DLL
#   com_test.sh script XVEKK4_DLL VEKK4COMM_DLL SCRIPT    (SCRIPT: .vbs or .js)
# The DLLs are copied to a directory of their own and registered from there with the
# system's regsvr32 of their architecture (system32 for 64-bit, syswow64 for 32-bit),
# whose reg.exe and cscript.exe see the same view of the registry.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
wine_run="$here/../wine-run"
mode=$1 dll=$2 comm=$3
[ "${K4_WINE_SANDBOX:-}" = 1 ] || { echo "com_test.sh: only inside the wine sandbox" >&2; exit 1; }

case $(od -An -tx2 -j "$(( $(od -An -tu4 -j60 -N4 "$dll") + 4 ))" -N2 "$dll" | tr -d ' ') in
    8664) arch=64 system=system32 ;;
    014c) arch=32 system=syswow64 ;;
    *) echo "com_test.sh: $dll is no Windows DLL of a known machine" >&2; exit 1 ;;
esac
install_dir="$K4_WINE_STATE/com$arch-$mode-$$"
mkdir -p "$install_dir"
cp "$dll" "$comm" "$install_dir/"
module=$("$wine_run" winepath -w "$install_dir/XVekK4.dll" | tr -d '\r')

# The system's programs of the DLL's architecture. The wine command starts a system
# program as a 32-bit one whatever its directory, so the 64-bit ones go through wine's
# 64-bit loader, under the same rule as wine-run: only in the sandbox.
wine64_loader=/usr/lib/wine/wine64
[ "$arch" = 32 ] || [ -x "$wine64_loader" ] || { echo "com_test.sh: no $wine64_loader" >&2; exit 1; }
system_program() {
    local program="C:\\windows\\$system\\$1.exe"
    shift
    if [ "$arch" = 64 ]; then
        [ "${K4_WINE_SANDBOX:-}" = 1 ] && [ ! -e /dev/ttyS0 ] || exit 125
        "$wine64_loader" "$program" "$@"
    else
        "$wine_run" "$program" "$@"
    fi
}

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
regsvr32() { system_program regsvr32 "$@"; }
reg() { system_program reg "$@"; }
reg_query() { reg query "$@" 2>/dev/null | tr -d '\r'; }
# Whether KEY exists (reg.exe's status).
has_key() { reg query "$1" >/dev/null 2>&1; }

clsid='{AD1B42DE-4FB0-4804-BFD6-59E569F990B6}'
progid='XVEKK4.XVekK4Ctrl.1'
libid='{F1F919B1-19AC-4080-B19E-48D761BF522E}'
page1='{5EE32DF5-28EE-4CC8-B8C6-7C2E95116852}'
machine='HKLM\Software\Classes'
user='HKCU\Software\Classes'

# The keys of the module under ROOT: present (1) or absent (0) each.
expect_keys() {
    local root=$1 present=$2 key
    for key in "CLSID\\$clsid" "CLSID\\$clsid\\InprocServer32" "$progid" "TypeLib\\$libid" \
               "CLSID\\$page1" 'Interface\{798706E2-0CE3-4E12-961A-F0072A8BD6CF}'; do
        if has_key "$root\\$key"; then
            [ "$present" = 1 ] || fail "left behind: $root\\$key"
        else
            [ "$present" = 0 ] || fail "missing: $root\\$key"
        fi
    done
}

# A script that creates the control and quits with 0, or with Err.Number when it cannot.
creation_status() {
    local probe="$install_dir/create.vbs"
    printf '%s\r\n' 'On Error Resume Next' "Set cam = CreateObject(\"$progid\")" \
        'WScript.Quit Err.Number' >"$probe"
    local status=0
    system_program cscript //nologo "$("$wine_run" winepath -w "$probe" | tr -d '\r')" \
        >/dev/null 2>&1 || status=$?
    echo "$status"
}

registration_test() {
    expect_keys "$machine" 0
    regsvr32 /s "$module" || fail "regsvr32 /s: status $?"
    expect_keys "$machine" 1
    local server
    server=$(reg_query "$machine\\CLSID\\$clsid\\InprocServer32")
    grep -qF "$module" <<<"$server" || fail "InprocServer32 is not the module's path: $server"
    grep -q 'ThreadingModel *REG_SZ *Apartment' <<<"$server" || fail "no ThreadingModel Apartment"
    grep -q 'REG_SZ *XVekK4 Control' <<<"$(reg_query "$machine\\$progid")" || fail "no type name"
    grep -qF "$clsid" <<<"$(reg_query "$machine\\$progid\\CLSID")" || fail "ProgID without CLSID"
    grep -qF "$libid" <<<"$(reg_query "$machine\\CLSID\\$clsid\\TypeLib")" || fail "no TypeLib"
    grep -q 'REG_SZ *1.0' <<<"$(reg_query "$machine\\CLSID\\$clsid\\Version")" || fail "no Version"
    # The keys of an embeddable control come with its windows; a page has no ProgID.
    for key in Control MiscStatus ToolboxBitmap32; do
        has_key "$machine\\CLSID\\$clsid\\$key" && fail "registered $key"
    done
    has_key "$machine\\CLSID\\$page1\\ProgID" && fail "a property page with a ProgID"
    [ "$(creation_status)" = 0 ] || fail "no control after registration"

    # Another server's key below the module's stays.
    reg add "$machine\\CLSID\\$clsid\\Implemented Categories" /f >/dev/null
    regsvr32 /u /s "$module" || fail "regsvr32 /u /s: status $?"
    has_key "$machine\\CLSID\\$clsid\\Implemented Categories" || fail "removed a key of another"
    reg delete "$machine\\CLSID\\$clsid" /f >/dev/null
    expect_keys "$machine" 0
    # 429: cannot create the object; the exit status keeps its low eight bits (173).
    [ "$(creation_status)" = $((429 % 256)) ] || fail "creation after unregistration: $(creation_status)"

    # Per user: the classes of HKEY_CURRENT_USER, and nothing machine-wide.
    regsvr32 /s /n /i:user "$module" || fail "regsvr32 /n /i:user: status $?"
    expect_keys "$user" 1
    expect_keys "$machine" 0
    # (wine's HKEY_CLASSES_ROOT does not show the user's classes, so creation from them
    # is not tried here.)
    regsvr32 /s /u /n /i:user "$module" || fail "regsvr32 /u /n /i:user: status $?"
    expect_keys "$user" 0
}

# The scripts' camera: a k4sim of their own as COM14 (ComPort takes 1..16), since the
# sandbox's cameras serve the tests that run beside them.
readonly script_port=14
start_script_camera() {
    "$here/../k4sim-on-com" "$script_port" &
    camera=$!
    trap 'kill "$camera" 2>/dev/null || true; wait "$camera" 2>/dev/null || true' EXIT
    for _ in $(seq 100); do
        [ -L "$WINEPREFIX/dosdevices/com$script_port" ] && return
        sleep 0.05
    done
    echo "com_test.sh: no k4sim on COM$script_port" >&2
    exit 1
}

script_test() {
    local script=$1 trace="$install_dir/trace.txt" scratch="$install_dir/scratch"
    mkdir -p "$scratch"
    start_script_camera
    regsvr32 /s "$module" || fail "regsvr32 /s: status $?"
    # wine's cscript (8.0) supports neither the event prefix of WScript.CreateObject nor
    # ConnectObject: its scripts get no events (and the stock Error event's message box
    # would wait for a click), so they leave the events out. It also reports no script
    # error and exits with 0 then: the script's last line says that it ran to its end.
    local status=0 output
    output=$(VEKK4_TRACE=$("$wine_run" winepath -w "$trace" | tr -d '\r') \
        system_program cscript //nologo \
        "$("$wine_run" winepath -w "$script" | tr -d '\r')" "$script_port" \
        "$("$wine_run" winepath -w "$scratch" | tr -d '\r')" none) ||
        status=$?
    output=$(tr -d '\r' <<<"$output")
    grep -v '^checked$' <<<"$output" || true
    [ "$status" = 0 ] || fail "$(basename "$script"): $status checks failed"
    [ "$(tail -n 1 <<<"$output")" = checked ] || fail "$(basename "$script") stopped early"
    # The sets reached the camera as the protocol's lines.
    for line in 'SU=77\r\n' 'WC=200\r\n'; do
        grep -qF "send $line" "$trace" || fail "the camera never received $line"
    done
    regsvr32 /u /s "$module" || fail "regsvr32 /u /s: status $?"
}

case $mode in
    registration) registration_test ;;
    script) script_test "$4" ;;
    *) echo "com_test.sh: unknown mode $mode" >&2; exit 2 ;;
esac
rm -rf "$install_dir"
[ "$failures" = 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "passed"

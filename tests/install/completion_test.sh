#!/usr/bin/env bash
# Completes command lines with the bash completion files made for the programs, as bash
# does on TAB, and checks what is offered.
#   completion_test.sh COMPLETION_DIR
set -euo pipefail
dir=$1
failures=0

# complete_line "EXPECTED" WORD...: the last WORD is the one being completed; EXPECTED
# is all that is offered, or with a leading "~" a word among it.
complete_line() {
    local expected=$1
    shift
    (
        # shellcheck disable=SC1090
        source "$dir/${1}"
        COMP_WORDS=("$@")
        COMP_CWORD=$(($# - 1))
        _vekk4_complete "$1"
        offered="${COMPREPLY[*]}"
        if [[ $expected == "~"* ]]; then
            [[ " $offered " == *" ${expected#"~"} "* ]]
        else
            [ "$offered" = "$expected" ]
        fi || {
            echo "FAIL: '$*' offers '$offered', not '$expected'" >&2
            exit 1
        }
    ) || failures=$((failures + 1))
}

complete_line "--json" k4ctl --js
complete_line "GetMinMaxBlackLevel GetMinMaxBinning" k4ctl ComPort=1 GetMinMaxB
complete_line "BlackLevel" k4ctl Black
complete_line "" k4ctl --trace ""         # a file name: bash's own completion
complete_line "--fault --fault-file" k4sim --fau
complete_line "" k4sim --state -          # an option's value, even one starting with -
complete_line "--machine" k4regsvr --mach  # an option with no short form
for program in k4ctl k4sim k4ports k4tool k4regsvr; do
    [ -f "$dir/$program" ] || continue
    (
        # shellcheck disable=SC1090
        source "$dir/$program"
        complete -p "$program" | grep -q _vekk4_complete
    ) || { echo "FAIL: $program has no completion" >&2; failures=$((failures + 1)); }
    complete_line "~--help" "$program" --he
    complete_line "~--version" "$program" --ver
done
[ "$failures" -eq 0 ] && echo "completion test passed"

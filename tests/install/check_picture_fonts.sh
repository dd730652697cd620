#!/usr/bin/env bash
# Every font family that a picture names is installed, under that very name: Qt's SVG
# renderer takes font-family as one family name (no fallback list), and a name that
# fontconfig does not have is drawn in whatever font the machine falls back to.
#   check_picture_fonts.sh SVG...
set -euo pipefail
failures=0
for picture in "$@"; do
    while IFS= read -r family; do
        if [[ $family == *,* ]]; then
            echo "FAIL: $picture: font-family=\"$family\" is a list; Qt takes it as one name" >&2
            failures=$((failures + 1))
        elif [ -z "$(fc-list ":family=$family")" ]; then
            echo "FAIL: $picture: font \"$family\" is not installed" >&2
            failures=$((failures + 1))
        fi
    done < <(grep -o 'font-family="[^"]*"' "$picture" | sed 's/^font-family="//; s/"$//' | sort -u)
done
exit "$failures"

#!/usr/bin/env bash
# The program's options are written down three times: in the README's usage, in the manual
# page (packaging/calidra.1.scd) and in `calidra --help`. This fails when they part: when
# the two usage blocks differ, or one of the three lacks an option the others name.
# Usage: check_options_documented.sh README.md calidra.1.scd PROGRAM
set -euo pipefail
readme=$1 manual=$2 program=$3

# The fenced block that follows a heading line.
block_after() {
    awk -v heading="$1" '
        $0 == heading { found = 1; next }
        found && /^```/ { if (inside) exit; inside = 1; next }
        inside { print }
    ' "$2"
}
options_in() { grep -oE -- '--[a-z][a-z-]*' | sort -u; }

readme_usage=$(block_after '## Running the monitor' "$readme")
manual_usage=$(block_after '# SYNOPSIS' "$manual")
status=0
if [ -z "$readme_usage" ] || [ "$readme_usage" != "$manual_usage" ]; then
    echo "The README's usage and the manual page's SYNOPSIS differ:" >&2
    diff <(echo "$readme_usage") <(echo "$manual_usage") >&2 || true
    status=1
fi

# Options described: the manual's OPTIONS entries and the help's option lines.
manual_options=$(awk '/^# OPTIONS/ { on = 1; next } /^# / { on = 0 } on' "$manual" |
    grep -E '^\*--' | options_in)
help_options=$("$program" --help | grep -E '^ +--' | sed -E 's/^ +(--[a-z-]+).*/\1/' | sort -u)
usage_options=$( (echo "$readme_usage" && echo '--help --version') | options_in)
compare() {
    if [ "$2" != "$4" ]; then
        echo "$1 and $3 name different options:" >&2
        diff <(echo "$2") <(echo "$4") >&2 || true
        status=1
    fi
}
compare "calidra --help" "$help_options" "the manual page's OPTIONS" "$manual_options"
compare "calidra --help" "$help_options" "the README's usage (with --help, --version)" \
    "$usage_options"
[ "$status" -eq 0 ] && echo "README, manual page and --help name the same $(echo "$help_options" | wc -l) options"
exit "$status"

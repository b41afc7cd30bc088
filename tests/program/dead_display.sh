#!/usr/bin/env bash
# The built client started on a display that is named but not there: it ends at once with code 1 and one
# line on standard error, as a start with no display does, writing nothing.
# Usage: dead_display.sh <vorlane>
set -uo pipefail
vorlane=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# Display numbers this high are never served here; the bound only keeps a client that runs on unseen from
# hanging the test.
env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:987 timeout 60 "$vorlane" >out.txt 2>err.txt
code=$?
[ "$code" -eq 1 ] || { echo "exit code $code"; cat out.txt err.txt; exit 1; }
[ ! -s out.txt ] || { echo "standard output:"; cat out.txt; exit 1; }
lines=$(wc -l <err.txt)
[ "$lines" -eq 1 ] || { echo "$lines lines on standard error:"; cat err.txt; exit 1; }
grep -q ":987 (DISPLAY)" err.txt || { echo "the line does not name the display:"; cat err.txt; exit 1; }
leftovers=$(ls -A | grep -v -x -e out.txt -e err.txt)
[ -z "$leftovers" ] || { echo "files written: $leftovers"; exit 1; }
echo "exit 1: $(cat err.txt)"

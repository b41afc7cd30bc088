#!/usr/bin/env bash
# The built client started as ./run starts it, headless, with a login token in its environment: it ends
# with code 0 on SIGTERM, and no output or file it writes holds the token.
# Usage: headless_sigterm.sh <vorlane> <vorlane_pack> <data directory>
set -uo pipefail
vorlane=$1 pack=$2 data=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$data"/. "$work"/
rm -f "$work"/startup.pak "$work"/platformstats.txt "$work"/ui.log
cd "$work"
"$pack" startup startup >/dev/null || { echo "packing failed"; exit 1; }

token="tok-$RANDOM-$RANDOM-secret"
ALSOFT_DRIVERS=null VORLANE_LOGIN_TOKEN="$token" "$vorlane" -headless -W:"Test World" >"$work/out.txt" 2>&1 &
pid=$!
# The report is written once the program's own handlers are in place; wait for it, at most 100 s (a start
# takes a second or two, and many more on a machine whose cores are all busy).
for _ in $(seq 1 1000); do
    [ -s "$work/platformstats.txt" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
[ -s "$work/platformstats.txt" ] || { echo "no platform report"; cat "$work/out.txt"; kill -KILL "$pid" 2>/dev/null; exit 1; }
# The entry wipes the token from its initial environment block once it has taken it.
if grep -q --binary-files=text "$token" "/proc/$pid/environ" "/proc/$pid/cmdline" 2>/dev/null; then
    echo "the token is still visible in /proc"
    kill -KILL "$pid" 2>/dev/null
    exit 1
fi
kill -TERM "$pid"
wait "$pid"
code=$?
[ "$code" -eq 0 ] || { echo "exit code $code"; cat "$work/out.txt"; exit 1; }
if grep -rl --binary-files=text "$token" "$work" 2>/dev/null; then
    echo "the token was written out"
    exit 1
fi
echo "exit 0, token not written"

#!/usr/bin/env bash
# Prints where a build's time went, from ninja's log: the wall time, the summed time of every step, and the
# slowest compile and link steps.
# Usage: scripts/build-times.sh [build folder or .ninja_log]   (build/dev by default)
#        ALL=1 scripts/build-times.sh ...   counts every build in the log, not only the last one
#
# Ninja appends one line per finished step, with start and end in milliseconds from the start of its own run;
# a run begins where an end time falls below the one before it. Steps ccache answered count as they ran.
# The summed step time stands in for CPU time: each compile or link step keeps about one core busy.
set -euo pipefail
cd "$(dirname "$0")/.."

target="${1:-build/dev}"
log="$target"
[ -d "$target" ] && log="$target/.ninja_log"
if [ ! -f "$log" ]; then
    echo "build-times: no ninja log at $log" >&2
    exit 1
fi

steps="$(mktemp)"
trap 'rm -f "$steps"' EXIT
awk -v all="${ALL:-}" -v steps="$steps" '
    BEGIN { FS = "\t" }
    /^#/ { next }
    NF >= 5 {
        start = $1 + 0; end = $2 + 0
        if (n > 0 && end < last_end && all == "") n = 0   # a new run of ninja: keep only the last
        if (n > 0 && end < last_end) offset = base_end     # with ALL, runs are laid end to end
        last_end = end
        if (end + offset > base_end) base_end = end + offset
        key = $1 SUBSEP $2 SUBSEP $5
        if (n > 0 && key == last_key) next                 # one step with several outputs
        last_key = key
        n++
        s[n] = start + offset; e[n] = end + offset; out[n] = $4
    }
    END {
        if (n == 0) { print "build-times: the log holds no steps"; exit 1 }
        first = s[1]; final = e[1]; total = 0; compiles = 0; links = 0; ctime = 0; ltime = 0
        for (i = 1; i <= n; i++) {
            if (s[i] < first) first = s[i]
            if (e[i] > final) final = e[i]
            d = e[i] - s[i]; total += d
            if (out[i] ~ /\.(o|obj|gch|pch)$/) { kind[i] = "compile"; compiles++; ctime += d }
            else if (out[i] ~ /(^|\/)[^\/.]+$/ || out[i] ~ /\.(so|a)$/) { kind[i] = "link"; links++; ltime += d }
            else kind[i] = "other"
        }
        wall = (final - first) / 1000
        printf "steps:        %d (%d compiles, %d links and archives)\n", n, compiles, links
        printf "wall time:    %dm%02ds\n", int(wall / 60), int(wall) % 60
        printf "step time:    %dm%02ds in all (compiles %dm%02ds, links %dm%02ds); parallelism %.1f\n",
               int(total / 60000), int(total / 1000) % 60, int(ctime / 60000), int(ctime / 1000) % 60,
               int(ltime / 60000), int(ltime / 1000) % 60, (wall > 0 ? total / 1000 / wall : 0)
        for (i = 1; i <= n; i++) printf "%s\t%d\t%s\n", kind[i], e[i] - s[i], out[i] > steps
    }
' "$log"

echo
echo "20 slowest compile steps (seconds):"
awk -F'\t' '$1 == "compile"' "$steps" | sort -t$'\t' -k2,2nr | head -20 |
    awk -F'\t' '{ printf "  %7.1f  %s\n", $2 / 1000, $3 }'
echo
echo "10 slowest link steps (seconds):"
awk -F'\t' '$1 == "link"' "$steps" | sort -t$'\t' -k2,2nr | head -10 |
    awk -F'\t' '{ printf "  %7.1f  %s\n", $2 / 1000, $3 }'

#!/usr/bin/env bash
# Every layout view of the real kit opened through the plug-in next to KLayout's read of the same
# hierarchy as GDS. The GDS files are made from what the plug-in streams (the kit golden test's text
# dump), so both sides hold the same cells, shapes and references.
# Usage: compare-cells.sh [rounds = 20] [KIT_DIR]. Needs the release build; installs Debian's
# klayout package when it is missing; set CORE=N to pin both sides to one core. Prints, per cell,
# the best open and read of the rounds and their ratio, worst first, then the counts by ratio.
set -euo pipefail

rounds=${1:-20}
source "$(dirname "$0")/setup.sh"
kit=${2:-$root/../shared/oa-samples/aureo-pdk}
walk=$build/plugins/oanative/bench/oanativeKitWalkBench
require "$walk"
(cd "$build" && PLANDREL_KIT_DUMP="$work/dump" ctest -R '^oanativeKitGoldenTests$' >/dev/null)
klayout -b -r "$here/cells.py" -rd mode=convert -rd src="$work/dump/layout" -rd dst="$work/gds"
mapfile -t cells < <(cd "$work/gds" && find . -name '*.gds' | sed 's|^\./||; s|\.gds$||' | sort)
"${pin[@]}" klayout -b -r "$here/cells.py" -rd mode=read -rd dst="$work/gds" -rd rounds="$rounds" >"$work/klayout"
"${pin[@]}" "$walk" "$kit" "$rounds" "${cells[@]}" >"$work/ours"

# "LIB/CELL: best of R opens X ms cpu" and "LIB/CELL: best of R reads X ms": cell, ours, KLayout, ratio.
awk 'FNR == NR { sub(":", "", $1); k[$1] = $(NF - 1); next }
     { sub(":", "", $1); if ($1 in k) printf "%-55s %8.3f %8.3f %7.2f\n", $1, $(NF - 2), k[$1], $(NF - 2) / (k[$1] > 0 ? k[$1] : 0.001) }' \
  "$work/klayout" "$work/ours" | sort -k4 -g -r >"$work/ratios"
printf "%-55s %8s %8s %7s\n" "cell" "ours ms" "KLayout" "ratio"
cat "$work/ratios"
awk '{ n++; s += $2; t += $3; if ($4 <= 3) w++; if ($3 >= 1) { big++; if ($4 <= 3) bigw++ } }
     END { printf "%d cells: %d within 3x; of the %d KLayout reads in 1 ms or more, %d within 3x; sums %.1f ms vs %.1f ms (%.2fx)\n", n, w, big, bigw, s, t, s / t }' \
  "$work/ratios"

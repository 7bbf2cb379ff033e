#!/usr/bin/env bash
# Our decode and write of a large cell next to KLayout's GDS read and write of the same shapes.
# Usage: compare.sh [shapes = 1000000] [rounds = 5]. Needs the release build (scripts/build.sh
# release); installs Debian's klayout package when it is missing. The reads take turns, each in a
# fresh process; set CORE=N to pin every process to one core. Prints the medians and their ratio.
set -euo pipefail

shapes=${1:-1000000}
rounds=${2:-5}
source "$(dirname "$0")/setup.sh"
bench=$build/plugins/oanative/bench/oanativeLayoutStreamBench
require "$bench"
klayout_run() { "${pin[@]}" klayout -b -r "$here/gds.py" "$@" 2>&1; }

# The numbers of one kind of line, sorted, then their median.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

klayout_run -rd mode=write -rd n="$shapes" -rd rounds="$rounds" -rd path="$work/big.gds" | tee "$work/kwrite"
for _ in $(seq "$rounds"); do
  "${pin[@]}" "$bench" --write-only "$work/big.oa" "$shapes" | tee -a "$work/owrite"
done
for _ in $(seq "$rounds"); do
  klayout_run -rd mode=read -rd path="$work/big.gds" | tee -a "$work/kread"
  "${pin[@]}" "$bench" --decode-only "$work/big.oa" | tee -a "$work/oread"
done

kread=$(awk '/^klayout read/ { print $3 }' "$work/kread" | median)
oread=$(awk '/^decode/ { print $2 }' "$work/oread" | median)
kwrite=$(awk '/^klayout write/ { print $(NF-1) }' "$work/kwrite")
owrite=$(awk '/: write/ { print $4 }' "$work/owrite" | sort -n | head -1)
echo "read $shapes shapes, median of $rounds: ours $oread ms, KLayout's GDS read $kread ms: ratio $(awk -v a="$oread" -v b="$kread" 'BEGIN { printf "%.2f", a / b }')"
echo "write $shapes shapes, best of $rounds: ours $owrite ms, KLayout's GDS write $kwrite ms: ratio $(awk -v a="$owrite" -v b="$kwrite" 'BEGIN { printf "%.2f", a / b }')"

#!/usr/bin/env bash
# fuzz.sh SECONDS: builds the fuzz tree and runs every fuzz target, SECONDS in all (shared among the
# targets, at least 10 s each), seeded with the real sample files when they exist. Fails on any
# crash, timeout, memory blow-up or sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-60}
bash scripts/build.sh fuzz

mapfile -t targets < <(find build/fuzz -path '*/CMakeFiles' -prune -o -type f -perm -u+x -name '*Fuzz' -print | sort)
if [[ ${#targets[@]} -eq 0 ]]; then
  echo "fuzz.sh: no fuzz targets built" >&2
  exit 1
fi

per=$(( secs / ${#targets[@]} ))
if (( per < 10 )); then per=10; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seeds="$work/seeds"
mkdir -p "$seeds"
samples=${PLANDREL_SAMPLES:-$(pwd)/../shared/oa-samples}
if [[ -d $samples ]]; then
  # Copies only: the shared folder is never written.
  n=0
  while IFS= read -r -d '' f; do
    [[ -s $f ]] || continue
    cp "$f" "$seeds/seed$((n++))"
  done < <(find "$samples" -type f \( -name '*.oa' -o -name '*.db' -o -name '*.dm' \) -print0)
  echo "fuzz.sh: $n seed files from $samples"
else
  echo "fuzz.sh: no sample files; starting from an empty corpus"
fi

status=0
for t in "${targets[@]}"; do
  name=$(basename "$t")
  corpus="$work/corpus-$name"
  mkdir -p "$corpus" "$work/artifacts-$name"
  echo "== fuzzing $name for ${per}s"
  if ! "$t" "$corpus" "$seeds" -max_total_time="$per" -max_len=262144 -timeout=20 -rss_limit_mb=2048 \
       -artifact_prefix="$work/artifacts-$name/" -print_final_stats=1 2>"$work/$name.log"; then
    tail -n 60 "$work/$name.log" >&2
    mkdir -p build/fuzz/findings
    cp -r "$work/artifacts-$name/." build/fuzz/findings/ 2>/dev/null || true
    echo "fuzz.sh: $name found a problem; reproducers in build/fuzz/findings" >&2
    status=1
  else
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$work/$name.log" || true
  fi
done
exit $status

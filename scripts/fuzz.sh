#!/usr/bin/env bash
# fuzz.sh [options] [TARGET...]: builds the fuzz programs of the sanitized tree and runs fuzz targets (all of them by default),
# each from its kept corpus fuzz/<target>/corpus with its dictionary and options (fuzz/README.md).
# Fails on any finding: crash, sanitizer report, failed property, timeout, memory blow-up or leak;
# the reproducers are copied to build/fuzz-findings/<target>/.
#   SECONDS        the time of the whole run, shared among the targets (at least 10 s each)
#   -t SECONDS     the time of each target instead
#   -j N           run N targets at once (default 1)
#   --merge        afterwards, minimise the kept corpus together with what was found (-merge=1, edges
#                  only) and put the result in its place: the kept corpus grows only by inputs that
#                  reach code it did not reach
#   --seeds DIR    also read DIR/<target>/ (e.g. the output of build/asan/fuzz/fuzzSeeds)
#   --list         print the target names and stop
set -euo pipefail
cd "$(dirname "$0")/.."

total=60 per="" jobs=1 merge=0 seeds="" targets=()
while (($#)); do
  case $1 in
    -t) per=$2; shift ;;
    -j) jobs=$2; shift ;;
    --merge) merge=1 ;;
    --seeds) seeds=$(realpath "$2"); shift ;;
    --list) ls -d fuzz/*/corpus | cut -d/ -f2; exit 0 ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    [0-9]*) total=$1 ;;
    *) targets+=("$1") ;;
  esac
  shift
done
if ((${#targets[@]} == 0)); then
  mapfile -t targets < <(ls -d fuzz/*/corpus | cut -d/ -f2)
fi
if [[ -z $per ]]; then
  per=$((total * jobs / ${#targets[@]}))
  ((per >= 10)) || per=10
fi

bash scripts/build.sh asan fuzzers >/dev/null

# Leaks are findings here (the test suites switch them off). The allocator is tuned for many small
# runs: 16 MB of quarantined memory still spans many inputs (one takes well under a megabyte), so a use
# after free within one input is caught; only the first 256 bytes of a new block are filled with
# garbage (records, not whole buffers); freed pages are not handed back to the system on every
# cycle. Together they take a third off the time of the table targets.
# An allocation records two frames of its stack: the frames past those are walked through system
# libraries built without frame pointers, and read as garbage that makes a new record for nearly
# every allocation, which the sanitizer keeps for good (replaying the same 231 libraryDir inputs
# 70,000 times left 1.8 million records, 100 MB). Replay a finding by hand for whole stacks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1:quarantine_size_mb=16:max_malloc_fill_size=256"
ASAN_OPTIONS+=":allocator_release_to_os_interval_ms=-1:malloc_context_size=2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run_target NAME: fuzzes one target for $per seconds; the log goes to $work/NAME.log.
run_target() {
  local t=$1 bin=build/asan/fuzz/${1}Fuzz opts=() inputs=()
  if [[ ! -x $bin ]]; then
    echo "fuzz.sh: no program ${t}Fuzz in build/asan/fuzz" >"$work/$t.log"
    return 1
  fi
  mkdir -p "$work/$t" "$work/$t-artifacts"
  if [[ -f fuzz/$t/options ]]; then
    read -r -a opts <"fuzz/$t/options"
  fi
  [[ -f fuzz/$t/dict ]] && opts+=("-dict=fuzz/$t/dict")
  inputs=("fuzz/$t/corpus")
  [[ -n $seeds && -d $seeds/$t ]] && inputs+=("$seeds/$t")
  "$bin" "$work/$t" "${inputs[@]}" -max_total_time="$per" -print_final_stats=1 \
    -artifact_prefix="$work/$t-artifacts/" "${opts[@]}" >"$work/$t.log" 2>&1 || return 1
  if ((merge)); then
    mkdir -p "$work/$t-merged"
    # Edges only (no hit counts): the smallest set of inputs that reaches everything reached.
    "$bin" -merge=1 -use_counters=0 "$work/$t-merged" "fuzz/$t/corpus" "$work/$t" "${inputs[@]:1}" "${opts[@]}" \
      >>"$work/$t.log" 2>&1 || return 1
    rm -f "fuzz/$t/corpus"/*
    cp "$work/$t-merged"/* "fuzz/$t/corpus/"
  fi
}

# report NAME STATUS: the figures of a clean run, or the end of the log and the reproducers.
report() {
  local t=$1 status=$2
  if ((status == 0)); then
    local cov execs rate rss kept=""
    cov=$(grep -oE 'DONE +cov: [0-9]+ ft: [0-9]+' "$work/$t.log" | head -1 | sed 's/DONE *//')
    execs=$(grep -oE 'number_of_executed_units: *[0-9]+' "$work/$t.log" | head -1 | grep -oE '[0-9]+$')
    rate=$(grep -oE 'average_exec_per_sec: *[0-9]+' "$work/$t.log" | head -1 | grep -oE '[0-9]+$')
    rss=$(grep -oE 'peak_rss_mb: *[0-9]+' "$work/$t.log" | head -1 | grep -oE '[0-9]+$')
    if ((merge)); then
      kept=", kept corpus $(ls "fuzz/$t/corpus" | wc -l) files, $(du -sh --apparent-size "fuzz/$t/corpus" | cut -f1)"
    fi
    echo "== $t: ${execs:-?} runs, ${rate:-?}/s, ${cov:-cov ?}, peak ${rss:-?} MB$kept"
    return
  fi
  tail -n 40 "$work/$t.log" >&2
  mkdir -p "build/fuzz-findings/$t"
  cp "$work/$t-artifacts"/* "build/fuzz-findings/$t/" 2>/dev/null || true
  echo "fuzz.sh: $t found a problem; reproducers in build/fuzz-findings/$t (replay one:" \
    "build/asan/fuzz/${t}Fuzz FILE; once fixed, keep it in fuzz/$t/crashes/)" >&2
}

echo "fuzz.sh: ${#targets[@]} targets, ${per}s each, $jobs at once"
status=0
for ((i = 0; i < ${#targets[@]}; i += jobs)); do
  batch=("${targets[@]:i:jobs}") pids=()
  for t in "${batch[@]}"; do
    run_target "$t" &
    pids+=($!)
  done
  for k in "${!batch[@]}"; do
    s=0
    wait "${pids[$k]}" || s=1
    report "${batch[$k]}" "$s"
    ((s == 0)) || status=1
  done
done
exit $status

#!/usr/bin/env bash
# Installs what is missing, builds the sanitized tree (clang, AddressSanitizer + UBSan, with the fuzz
# programs), runs every test in it, then runs every fuzz target, about three minutes in all (two at
# once: CI has two cores). Prints the wall time of each phase at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

phases=()
# phase NAME COMMAND...: runs one phase and keeps its wall time for the closing table.
phase() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name"
  "$@"
  phases+=("$(printf '%-8s %5d s' "$name" $((SECONDS - start)))")
}
report_phases() {
  echo "== wall time per phase"
  printf '%s\n' "${phases[@]}"
}
trap report_phases EXIT

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_tests() { (cd build/asan && ctest --output-on-failure -j"$(nproc)" --timeout 600); }

phase set-up bash scripts/setup.sh
phase build bash scripts/build.sh asan
phase tests run_tests
phase fuzz bash scripts/fuzz.sh -j 2 "${FUZZ_SECONDS:-180}"

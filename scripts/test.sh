#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite twice: a normal build and an
# AddressSanitizer + UBSan build. Then runs every fuzz target, about three minutes in all (two at
# once: CI has two cores).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for kind in release asan; do
  echo "== $kind build"
  bash scripts/build.sh "$kind"
  (cd "build/$kind" && ctest --output-on-failure -j"$(nproc)" --timeout 600)
done
if [[ -x scripts/fuzz.sh ]]; then
  bash scripts/fuzz.sh -j 2 "${FUZZ_SECONDS:-180}"
fi

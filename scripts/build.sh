#!/usr/bin/env bash
# build.sh [release|asan] [TARGET...]: configures (once) and builds one build tree under build/ (every
# target, or only those named).
#   release  gcc, optimised: the demo and the benchmarks
#   asan     clang, AddressSanitizer + UBSan at -O1, with libFuzzer's coverage instrumentation: the one
#            tree of the test suite, which also holds the fuzz programs (target "fuzzers")
# PLANDREL_JOBS limits the parallel compile jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
shift || true
case $kind in
  release) opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  # Debug keeps assertions on; -O1 makes the sanitized tests run several times faster than -O0, and
  # line tables (-g1) are all a sanitizer report needs.
  asan)    opts=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1"
                 -DPLANDREL_SANITIZE=ON -DPLANDREL_FUZZ=ON
                 -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "usage: build.sh [release|asan] [TARGET...]" >&2; exit 2 ;;
esac
dir=build/$kind

if [[ ! -f $dir/build.ninja ]]; then
  cmake -S . -B "$dir" -G Ninja "${opts[@]}" >/dev/null
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$dir" "${targets[@]}" -- -j"${PLANDREL_JOBS:-$(nproc)}"

#!/usr/bin/env bash
# build.sh [release|asan|fuzz]: configures (once) and builds one build tree under build/.
# PLANDREL_JOBS limits the parallel compile jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
case $kind in
  release) dir=build/release; opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan)    dir=build/asan;    opts=(-DCMAKE_BUILD_TYPE=Debug -DPLANDREL_SANITIZE=ON) ;;
  fuzz)    dir=build/fuzz;    opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLANDREL_FUZZ=ON -DPLANDREL_TESTS=OFF
                                   -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "usage: build.sh [release|asan|fuzz]" >&2; exit 2 ;;
esac
if [[ ! -f $dir/build.ninja ]]; then
  cmake -S . -B "$dir" -G Ninja "${opts[@]}" >/dev/null
fi
cmake --build "$dir" -- -j"${PLANDREL_JOBS:-$(nproc)}"

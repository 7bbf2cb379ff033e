#!/usr/bin/env bash
# kit-golden.sh [DUMP_DIR]: rewrites the digests of what every view and database file of the real kit
# gives (plugins/oanative/tests/golden/kit-digests.txt) from the current release build. Run it only
# when a change of behaviour on real files is meant, and say in the commit why the streams changed.
# With DUMP_DIR every stream is also written there as text (compare two runs with diff -r).
set -euo pipefail
cd "$(dirname "$0")/.."
PLANDREL_JOBS=${PLANDREL_JOBS:-3} bash scripts/build.sh release
golden=$(pwd)/plugins/oanative/tests/golden/kit-digests.txt
dump=${1:-}
export PLANDREL_KIT_GOLDEN_WRITE=$golden
[[ -n $dump ]] && export PLANDREL_KIT_DUMP=$(realpath -m "$dump")
(cd build/release && ctest -R '^oanativeKitGoldenTests$' --output-on-failure)
git --no-pager diff --stat -- "$golden"

#!/usr/bin/env bash
# Installs what is missing, builds, and drives the oanative plug-in through the test host on the
# bundled sample library: plug-in information, the libraries of lib.defs, cells and views.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
host=build/release/standins/host/plandrel-host
plugin=build/release/plugins-out/liboanative.so
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# lib.defs is looked for in the current directory: one that includes the sample kit's definitions.
printf 'INCLUDE %s/testdata/aureo-mini/lib.defs\n' "$PWD" > "$work/lib.defs"
run() { echo "\$ plandrel-host $*"; (cd "$work" && "$OLDPWD/$host" --plugin "$OLDPWD/$plugin" "$@"); echo; }
run info
run libs
lib=$(cd "$work" && "$OLDPWD/$host" --plugin "$OLDPWD/$plugin" libs | head -1)
run cells "$lib"

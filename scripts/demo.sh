#!/usr/bin/env bash
# Installs what is missing, builds, and drives the oanative plug-in through the test host on the
# bundled sample library: plug-in information, the libraries of lib.defs, cells and views, and
# one real layout cell opened through the plug-in (a summary, then the signal stream).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
mkdir -p build
bash scripts/build.sh release > build/demo-build.log 2>&1 || { cat build/demo-build.log; exit 1; }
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
cell=$(cd "$work" && "$OLDPWD/$host" --plugin "$OLDPWD/$plugin" cells "$lib" | grep -x resistor || true)
if [[ -n $cell ]]; then
  run views "$lib" "$cell"
  run viewtype "$lib" "$cell" schematic
  run summary "$lib" "$cell" layout
  run open "$lib" "$cell" layout
fi

# The C-library binding plug-ins through the macro registry stand-in: each plug-in loaded with
# QPluginLoader (headers, registrations), then calls through the trampolines. strlen is not bound:
# the string plug-in binds memory-block functions only.
mhost=build/release/standins/macroregistry/plandrel-macro-host
mrun() { echo "\$ plandrel-macro-host $*"; "$mhost" --plugin-dir build/release/plugins-out "$@" || true; echo; }
mrun info
mrun list cbdummy
mrun call sqrt 2
mrun call toupper 97
mrun call strtol ff 16
mrun call strtol 12abc 10
mrun call strlen hello
mrun call abs -2147483648

# The scripting plug-in: a script draws in the drawing field of the current layout window through the
# host table stand-in, which lists every call it received with the member behind its slot.
echo "\$ plandrel-script-host --objects plugins/snakebridge/demo/drawing.py"
build/release/standins/hostapi/plandrel-script-host --plugins build/release/plugins-out --objects \
  plugins/snakebridge/demo/drawing.py

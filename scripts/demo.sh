#!/usr/bin/env bash
# Installs what is missing, builds, and drives the oanative plug-in through the test host on the
# bundled sample library: plug-in information, the libraries of lib.defs, cells and views, and
# one real layout cell opened through the plug-in (a summary, then the signal stream).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
mkdir -p build
bash scripts/build.sh release demo > build/demo-build.log 2>&1 || { cat build/demo-build.log; exit 1; }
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

# The scripting plug-in: a script draws in the drawing field of the current layout window, another
# walks the cells of the drawing field and the elements of each cell, a third lists the layer table
# (numbers and names), through the host table stand-in, which answers from a small design and lists
# every call it received with the member behind its slot.
echo "\$ plandrel-script-host --design plugins/snakebridge/demo/drawing.py plugins/snakebridge/demo/cells.py plugins/snakebridge/demo/layers.py"
build/release/standins/hostapi/plandrel-script-host --plugins build/release/plugins-out --design \
  plugins/snakebridge/demo/drawing.py plugins/snakebridge/demo/cells.py plugins/snakebridge/demo/layers.py

# The settings class: a script reads and changes a bool, an int, a float, a text and a list setting of
# the host, which keeps what the script assigns.
echo "\$ plandrel-script-host --settings plugins/snakebridge/demo/settings.py"
build/release/standins/hostapi/plandrel-script-host --plugins build/release/plugins-out --settings \
  plugins/snakebridge/demo/settings.py

# A script opens the current schematic window and lists its sheets and the elements of each sheet.
echo "\$ plandrel-script-host --design plugins/snakebridge/demo/schematic.py"
build/release/standins/hostapi/plandrel-script-host --plugins build/release/plugins-out --design \
  plugins/snakebridge/demo/schematic.py

# The SEM background plug-in through the background host stand-in, against the simulated microscope
# (started here on a free pair of ports; it stops by itself after a minute). The host loads semview,
# connects it, receives one frame, and saves the background image and the control panel as pictures.
sim_log="$work/sem-simulator.log"
build/release/standins/microscope/sem-simulator --port 0 --seconds 60 --frames 1 > "$sim_log" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do grep -q listening "$sim_log" && break; sleep 0.1; done
sem_port=$(grep -o '127\.0\.0\.1:[0-9]*' "$sim_log" | head -1 | cut -d: -f2)
echo "\$ plandrel-bg-host --port $sem_port --out build/demo"
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" build/release/standins/bghost/plandrel-bg-host --port "$sem_port" --out build/demo
kill "$sim_pid" 2>/dev/null || true
echo

# The link plug-in through the kit stand-in, on a copy of the sample library: the libraries, cells
# and views the kit finds, a library it registers (listed by the native plug-in too), the host's
# layout data written into a cell's side file and read back by the native plug-in, and Tcl.
echo "== oalink2262 (the same interface through the OpenAccess kit stand-in)"
link=build/release/plugins-out/liboalink2262.so
linkwork=$(mktemp -d)
trap 'rm -rf "$work" "$linkwork"' EXIT
cp -r testdata/aureo-mini/aureo_lib "$linkwork/aureo_lib" && chmod -R u+w "$linkwork/aureo_lib"
printf 'DEFINE aureo_lib %s/aureo_lib\n' "$linkwork" > "$linkwork/lib.defs"
runlink() {
  local p=$1; shift
  echo "\$ plandrel-host --plugin $(basename "$p") $*"
  (cd "$linkwork" && HOME="$linkwork" "$OLDPWD/$host" --plugin "$OLDPWD/$p" "$@"); echo
}
runlink "$link" info
runlink "$link" libs
runlink "$link" cells aureo_lib
runlink "$link" views aureo_lib resistor
runlink "$link" viewtype aureo_lib resistor schematic
runlink "$link" register "$linkwork/fresh_lib"
runlink "$plugin" libs
runlink "$link" layoutdata aureo_lib bridge "layout data written by oalink2262"
runlink "$plugin" component bridge aureo_lib
runlink build/release/plugins-out/liboalink2204.so tcl 'oa::getType [oa::LibFind aureo_lib]'
# Layouts through the kit: the same cell summarised from the link plug-in and from the native one.
runlink "$link" summary aureo_lib ProbePad2 layout
runlink "$plugin" summary aureo_lib ProbePad2 layout
runlink "$link" tech aureo_lib
# Schematics through the kit: a sheet, its netlist, a symbol as a component, and the kit's report.
runlink "$link" schematic aureo_lib bridge schematic
runlink "$link" netlist aureo_lib bridge schematic
runlink "$link" component resistor aureo_lib
runlink "$link" dump aureo_lib resistor symbol
# A schematic saved through the kit as the host saves one, read back by the native plug-in.
runlink "$link" savesketch aureo_lib sketch resistor TERM1 TERM2
runlink "$plugin" schematic aureo_lib sketch schematic
runlink "$plugin" netlist aureo_lib sketch schematic

# Sourced by the comparison scripts of this folder: sets here, root and build, installs Debian's
# klayout package when it is missing, pins to CORE when it is set (pin), and makes a work folder
# that goes with the script (work).
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../../.." && pwd)
build=${BUILD_DIR:-$root/build/release}

# Ends the script, saying how to build it, when the release build lacks the program.
require() { [[ -x $1 ]] || { echo "build the release first: bash scripts/build.sh release" >&2; exit 1; }; }

if ! command -v klayout >/dev/null; then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends klayout
fi
export QT_QPA_PLATFORM=offscreen
pin=()
[[ -n ${CORE:-} ]] && pin=(taskset -c "$CORE")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

#!/usr/bin/env bash
# Sets everything up, builds, and starts the program on the emulated kit.
# Extra arguments go to the program (for example: console).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-deps.sh"
"$root/scripts/build.sh"
exec "${TS8840_BUILD_DIR:-$root/build}/bin/ts8840" --emulator "$@"

#!/usr/bin/env bash
# Configures and builds the program, the emulated kit, the tests and the benchmarks in build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TS8840_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTS8840_WERROR=ON "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"

#!/usr/bin/env bash
# Sets everything up, builds with warnings as errors, runs every test, then runs each fuzz target
# for a short while under the address and undefined-behaviour sanitizers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TS8840_BUILD_DIR:-$root/build}
"$root/scripts/setup-deps.sh"
"$root/scripts/build.sh"
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j 2 --timeout 600)
if [ "${TS8840_SKIP_FUZZ:-0}" != "1" ] && [ -d "$root/fuzz" ]; then
  "$root/scripts/fuzz-short.sh"
fi

#!/usr/bin/env bash
# Sets everything up, builds with warnings as errors, runs every test, then runs each fuzz target
# for a short while under the address and undefined-behaviour sanitizers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TS8840_BUILD_DIR:-$root/build}
"$root/scripts/setup-deps.sh"
"$root/scripts/build.sh"
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j 2 --timeout 600)
# The end-to-end host tests once more at the kit's real speed: bytes at the line speed with the bridge's
# latency, and read time-outs that wait for real (scaled down, so a kit that stops answering costs 1 s).
(cd "$build" && KITSIM_WIRE_MODEL=1 KITSIM_VIRTUAL_CLOCK=0 KITSIM_TIMEOUT_SCALE=0.2 QT_QPA_PLATFORM=offscreen \
  ctest --output-on-failure -j 2 --timeout 600 -L real_speed)
if [ "${TS8840_SKIP_FUZZ:-0}" != "1" ] && [ -d "$root/fuzz" ]; then
  "$root/scripts/fuzz-short.sh"
fi

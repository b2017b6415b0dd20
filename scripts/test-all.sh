#!/usr/bin/env bash
# Sets everything up, builds with warnings as errors, runs every test, then runs each fuzz target
# for a short while under the address and undefined-behaviour sanitizers, and the link, kit start-up
# and script runner tests once under the thread sanitizer (in build-tsan/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TS8840_BUILD_DIR:-$root/build}
"$root/scripts/setup-deps.sh"
# The layout of every C++ file follows .clang-format (a difference fails the run here, before the build).
"$root/scripts/check-format.sh"
"$root/scripts/build.sh"
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j 2 --timeout 600)
# The end-to-end host tests once more at the kit's real speed: bytes at the line speed with the bridge's
# latency, and read time-outs that wait for real (scaled down, so a kit that stops answering costs 1 s).
(cd "$build" && KITSIM_WIRE_MODEL=1 KITSIM_VIRTUAL_CLOCK=0 KITSIM_TIMEOUT_SCALE=0.2 QT_QPA_PLATFORM=offscreen \
  ctest --output-on-failure -j 2 --timeout 600 -L real_speed)
if [ "${TS8840_SKIP_FUZZ:-0}" != "1" ] && [ -d "$root/fuzz" ]; then
  # 30 s a target keeps the whole run well under half an hour on a fresh 2-core machine.
  TS8840_FUZZ_SECONDS=${TS8840_FUZZ_SECONDS:-30} "$root/scripts/fuzz-short.sh"
fi

# The threads that matter (the boot-loader poll, the receive notification, the script runner and the kit's
# script machine) under the thread sanitizer. Only the three test programs that drive them are built, with
# what they link: the link, kit and script libraries, the test support and the emulated kit (no Qt, not the
# program).
if [ "${TS8840_SKIP_TSAN:-0}" != "1" ]; then
  tsan=${TS8840_TSAN_BUILD_DIR:-$root/build-tsan}
  tsan_flags="-fsanitize=thread -g -O1"
  cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTS8840_WERROR=ON \
    "-DCMAKE_C_FLAGS=$tsan_flags" "-DCMAKE_CXX_FLAGS=$tsan_flags" \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
  cmake --build "$tsan" -j "$(nproc)" --target link_tests kit_tests script_runner_test
  # A kernel with more address randomisation than the runtime knows gets it turned off for these runs.
  run=()
  if command -v setarch >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null; then
    run=(setarch "$(uname -m)" -R)
  fi
  for test in link_tests kit_tests script_runner_test; do
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "${run[@]}" "$tsan/bin/$test" --gtest_brief=1
  done
fi

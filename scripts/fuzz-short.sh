#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one briefly: every fuzz/<area> defines a
# target fuzz_<area>_short that runs its fuzzer for TS8840_FUZZ_SECONDS seconds (default 60).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TS8840_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${TS8840_FUZZ_SECONDS:-60}
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTS8840_FUZZ=ON -DTS8840_TESTS=OFF -DTS8840_BENCHMARKS=OFF -DTS8840_FUZZ_SECONDS="$seconds" >/dev/null
targets=$(cmake --build "$build" --target help | sed -n 's/^\(fuzz_[A-Za-z0-9_]*_short\):.*/\1/p')
[ -n "$targets" ] || { echo "no fuzz targets"; exit 0; }
for t in $targets; do
  echo "== $t (${seconds}s)"
  cmake --build "$build" -j "$(nproc)" --target "$t" >"$build/$t.log" 2>&1 || { tail -60 "$build/$t.log"; exit 1; }
  grep -E '^(Done|stat::number_of_executed_units)' "$build/$t.log" || true
done

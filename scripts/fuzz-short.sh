#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one briefly (TS8840_FUZZ_SECONDS, default 60).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TS8840_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${TS8840_FUZZ_SECONDS:-60}
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTS8840_FUZZ=ON -DTS8840_TESTS=OFF -DTS8840_BENCHMARKS=OFF >/dev/null
targets=$(cmake --build "$build" --target help | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\):.*/\1/p')
[ -n "$targets" ] || { echo "no fuzz targets"; exit 0; }
cmake --build "$build" -j "$(nproc)" --target $targets
for t in $targets; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  seeds="$root/fuzz/corpus/${t#fuzz_}"
  echo "fuzzing $t for ${seconds}s"
  "$build/bin/$t" -max_total_time="$seconds" -rss_limit_mb=2048 "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ) \
    >"$build/$t.log" 2>&1 || { tail -50 "$build/$t.log"; exit 1; }
done

#!/usr/bin/env bash
# Builds the definition-file fuzzer with clang (libFuzzer, ASan, UBSan) outside
# CMake and runs it for a bounded time over the seed corpus.
# Usage: tests/fuzz/run.sh [seconds]   (default 45)
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${1:-45}
out=$PWD/build-fuzz  # absolute: the fuzzer works in a folder of its own
bin=$out/fuzz_definitions
sources=(game/deffile.cpp game/world.cpp game/pools.cpp game/objects.cpp game/vec.cpp
         tests/support/files.cpp tests/fuzz/fuzz_definitions.cpp)
mkdir -p "$out/corpus"

if [ ! -x "$bin" ] || [ -n "$(find "${sources[@]}" game/*.h tests/support/files.h -newer "$bin")" ]; then
  echo "fuzz: building $bin"
  clang++-14 -std=c++17 -g -O1 -Wall -Wextra -I. \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    "${sources[@]}" -o "$bin"
fi

# New inputs go to the scratch corpus in the build folder; the seeds stay as they are.
log=$out/fuzz.log
echo "fuzz: running for ${seconds}s (log: $log)"
if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
     "$bin" -max_total_time="$seconds" -timeout=20 -max_len=4096 \
     -dict="$PWD/tests/fuzz/definitions.dict" -artifact_prefix="$out/" -print_final_stats=1 \
     "$out/corpus" "$PWD/tests/fuzz/corpus" >"$log" 2>&1; then
  tail -n 60 "$log"
  echo "fuzz: FAILED"
  exit 1
fi
grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)|^Done' "$log" || true
echo "fuzz: no crash, no sanitizer report"

#!/usr/bin/env bash
# Builds and runs the benchmarks under a private Xvfb; the figures go to
# build/bench-results.txt (and to the terminal).
set -euo pipefail
cd "$(dirname "$0")/.."

./setup.sh test
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target game_data frame_bench audio_bench autoplay replay_check_bench seek_bench

out=build/bench-results.txt
{
  echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), Mesa llvmpipe under Xvfb"
  export SDL_AUDIODRIVER=dummy
  tests/with_xvfb.sh build/bench/frame_bench --benchmark_min_time=0.5 --benchmark_repetitions=8 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true --benchmark_color=false
  build/bench/audio_bench --benchmark_color=false
  # A whole steady game recorded by autoplay, then checked unseen and drawn.
  replay=$(mktemp /tmp/glowchain-steady-XXXXXX)
  (cd build/game && ../../tests/with_xvfb.sh ../tools/autoplay steady --record "$replay" >/dev/null)
  tests/with_xvfb.sh build/bench/replay_check_bench build/game "$replay" 5
  build/bench/seek_bench build/game "$replay"
  rm -f "$replay"
} 2>&1 | tee "$out"
echo "figures written to $out"

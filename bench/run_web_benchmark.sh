#!/usr/bin/env bash
# Builds the browser frame benchmark and runs it in headless Chromium; the
# figures go to build-web/web-bench-results.txt (and to the terminal).
set -euo pipefail
cd "$(dirname "$0")/.."

./setup.sh test
emcmake cmake -S . -B build-web -DGLOWCHAIN_HOST_BUILD="$PWD/build" >/dev/null
cmake --build build-web -j "$(nproc)" --target web_bench glowchain

out=build-web/web-bench-results.txt
{
  echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(/usr/bin/chromium --version 2>/dev/null | head -1) headless, SwiftShader WebGL"
  node bench/web_bench.mjs build-web
} 2>&1 | tee "$out"
echo "figures written to $out"

#!/usr/bin/env bash
# Installs what is missing, builds (plain and with sanitizers) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

./setup.sh test
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"

echo "== web build"
start=$(date +%s)
emcmake cmake -S . -B build-web -DGLOWCHAIN_HOST_BUILD="$PWD/build" >/dev/null
cmake --build build-web -j "$jobs"
echo "web build: $(( $(date +%s) - start )) s"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLOWCHAIN_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs" --target unit_tests gl_tests

export ASAN_OPTIONS=abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_AUDIODRIVER=dummy

echo "== fuzzing the definition files, images, sounds, the player's files, replays, the board's requests and its answers"
tests/fuzz/run.sh 45
echo "== fuzzing the web build's decoders"
tests/fuzz/run_web_decoders.sh 45

# The runner's summary of every test comes last.
tests/with_xvfb.sh bash -c '
  set -e
  echo "== sanitizer build: unit and GL tests"
  ctest --test-dir build-asan -L "unit|gl" --output-on-failure
  echo "== the web build in headless Chromium"
  ctest --test-dir build-web --output-on-failure
  echo "== all tests"
  ctest --test-dir build --output-on-failure
'

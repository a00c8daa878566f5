#!/usr/bin/env bash
# Installs what is missing, builds (plain, web, with sanitizers) and runs every test.
# The fuzzers run two at a time beside the builds and the tests; one ctest run
# takes the tests of all three builds side by side, each case with an X server
# and loopback ports of its own. Each stage's time is printed, and the runner's
# summary of every test comes last.
set -euo pipefail
cd "$(dirname "$0")"

./setup.sh test
cores=$(nproc)
# Slots for ctest -j: the cores less the two fuzzers'; a game or a browser
# test takes two (their PROCESSORS), so more at once would only make each slower.
slots=$((cores > 4 ? cores - 2 : 2))
parallel=${GLOWCHAIN_TEST_JOBS:-$((slots < 16 ? slots : 16))}
begun=$(date +%s)
times=()
# Records the time since $2 (seconds since the epoch) under the name $1.
took() { times+=("$(printf '%-34s %5d s' "$1" $(($(date +%s) - $2)))"); echo "== $1: $(($(date +%s) - $2)) s"; }

export ASAN_OPTIONS=abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_AUDIODRIVER=dummy

# The fuzzers, from the start, beside everything else (they build outside CMake);
# what they print comes after the tests. The web decoders' fuzzer runs last, when
# its seeds can take a few of the plain build's images and sounds.
# In a process group of their own, stopped with the run if it ends before them.
mkdir -p build-fuzz
rm -f build-fuzz/run.status build-fuzz/run.end
fuzz_start=$(date +%s)
setsid bash -c 'tests/fuzz/run.sh 45 definitions images sounds saves replay board board_answer world names web_decoders \
    >build-fuzz/run.out 2>&1; echo $? >build-fuzz/run.status; date +%s >build-fuzz/run.end' &
fuzz_pid=$!
trap '[ -f build-fuzz/run.end ] || kill -- -$fuzz_pid 2>/dev/null' EXIT

echo "== plain build"
start=$(date +%s)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$cores"
took "plain build" "$start"

echo "== web and sanitizer builds, side by side (logs: build-web.log, build-asan.log)"
start=$(date +%s)
( emcmake cmake -S . -B build-web -DGLOWCHAIN_HOST_BUILD="$PWD/build" >/dev/null &&
    cmake --build build-web -j "$cores" ) >build-web.log 2>&1 &
web_pid=$!
( cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLOWCHAIN_SANITIZE=ON >/dev/null &&
    cmake --build build-asan -j "$cores" --target unit_tests gl_tests ) >build-asan.log 2>&1 &
asan_pid=$!
built=0
wait $web_pid || { tail -n 40 build-web.log; echo "== the web build FAILED"; built=1; }
wait $asan_pid || { tail -n 40 build-asan.log; echo "== the sanitizer build FAILED"; built=1; }
took "web and sanitizer builds" "$start"
[ $built = 0 ] || exit 1

# One run over the three builds: the sanitizer build's unit and GL tests, the web
# build's page in headless Chromium, and every test of the plain build.
mkdir -p build-all
cat >build-all/CTestTestfile.cmake <<EOF
subdirs("$PWD/build-asan" "$PWD/build-web" "$PWD/build")
EOF
echo "== all tests, $parallel at a time"
start=$(date +%s)
tested=0
ctest --test-dir build-all -j "$parallel" --output-on-failure 2>&1 | tee build-all/ctest.log || tested=1
took "tests" "$start"

echo "== fuzzing the definition files, images, sounds, the player's files, replays, the board's requests"
echo "   and its answers, the world's rows and the web build's decoders (two at a time)"
wait $fuzz_pid || true
cat build-fuzz/run.out
fuzzed=$(cat build-fuzz/run.status 2>/dev/null || echo 1)
[ -f build-fuzz/run.end ] &&
  times+=("$(printf '%-34s %5d s' "fuzzers (building, then 9 x 45 s)" $(($(cat build-fuzz/run.end) - fuzz_start)))")

echo "== times"
printf '%s\n' "${times[@]}"
printf '%-34s %5d s\n' "whole run" $(($(date +%s) - begun))
echo "== the tests' summary"
sed -n '/tests passed\|tests failed/,$p' build-all/ctest.log
[ "$fuzzed" = 0 ] || echo "== the fuzzers FAILED (above)"
[ $tested = 0 ] && [ "$fuzzed" = 0 ]

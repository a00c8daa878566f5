#!/usr/bin/env bash
# Builds the fuzzer of the web build's decoders (stb_image, stb_vorbis) with
# clang (libFuzzer, ASan, UBSan) and runs it for a bounded time.
# Usage: tests/fuzz/run_web_decoders.sh [seconds]   (default 30)
# With FUZZ_BUILD_ONLY=1 it builds and writes the seeds, and fuzzes nothing.
# ./test.sh runs it with the other fuzzers. Debian 12's stb_vorbis crashes on
# comment headers whose counts it trusts: audio/ogg_headers.cpp refuses those
# before stb_vorbis sees them.
# Leaks are not checked: stb_vorbis leaks a setup buffer when it refuses a
# file (about 6 KB once per broken sound), which is not ours to mend.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${1:-30}
out=$PWD/build-fuzz
bin=$out/fuzz_web_decoders
sources=(render/image_stb.cpp render/image_check.cpp render/mip_chain.cpp render/file_lookup.cpp audio/ogg_stb.cpp audio/ogg_headers.cpp io/file_in.cpp tests/support/files.cpp tests/fuzz/fuzz_web_decoders.cpp)
mkdir -p "$out/web-corpus"

if [ ! -x "$bin" ] || [ -n "$(find "${sources[@]}" render/stb_impl.c render/*.h audio/*.h -newer "$bin")" ]; then
  echo "fuzz: building $bin"
  # The stb code itself is built without the sanitizers' instrumentation of undefined behaviour it
  # is known to rely on (shifts of signed values), but with AddressSanitizer.
  clang-14 -g -O1 -w -I/usr/include/stb -fsanitize=fuzzer-no-link,address -c render/stb_impl.c -o "$out/stb_impl.o"
  clang++-14 -std=c++17 -g -O1 -Wall -Wextra -I. -isystem /usr/include/stb \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    "${sources[@]}" "$out/stb_impl.o" -lGL -o "$bin"
fi

# Seeds: small PNG files of every colour type and short Ogg files from
# write_seeds (shared with tests/fuzz/run.sh), and a few of the game's own
# images and sounds when a build made them.
seeder=$out/write_seeds
if [ ! -x "$seeder" ] || [ -n "$(find tests/fuzz/write_seeds.cpp tests/support/image_files.* tools/fixtures/ogg_tone.h tools/assetgen/ogg_writer.h -newer "$seeder")" ]; then
  # shellcheck disable=SC2046
  clang++-14 -std=c++17 -g -O1 -Wall -Wextra -I. tests/fuzz/write_seeds.cpp tests/support/image_files.cpp \
    -o "$seeder" $(pkg-config --cflags --libs vorbisenc vorbis ogg)
fi
mkdir -p "$out/web-seeds/images" "$out/web-seeds/sounds"
"$seeder" "$out/web-seeds/images" "$out/web-seeds/sounds"
seeds=("$out/web-seeds/images" "$out/web-seeds/sounds")
if [ -d build/game/data ]; then
  mkdir -p "$out/web-seeds/game"
  cp build/game/data/0-9/1.png build/game/data/scale/01.ogg "$out/web-seeds/game/" 2>/dev/null || true
  seeds+=("$out/web-seeds/game")
fi

[ "${FUZZ_BUILD_ONLY:-}" = 1 ] && exit 0

log=$out/fuzz-web.log
echo "fuzz: running for ${seconds}s (log: $log)"
if ! ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
     "$bin" -max_total_time="$seconds" -timeout=20 -max_len=65536 -rss_limit_mb=3072 -malloc_limit_mb=1024 \
     -artifact_prefix="$out/web-" -print_final_stats=1 "$out/web-corpus" "${seeds[@]}" >"$log" 2>&1; then
  tail -n 60 "$log"
  echo "fuzz: FAILED"
  exit 1
fi
grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)|^Done' "$log" || true
echo "fuzz: no crash, no sanitizer report"

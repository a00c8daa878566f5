#!/usr/bin/env bash
# Builds libFuzzer targets with clang (ASan and UBSan) outside CMake and runs each
# for a bounded time over its seeds:
#   definitions  the level list and every definition file (seeds in tests/fuzz/corpus/)
#   images       PNG and DDS bytes through the texture load: checks, DevIL, 8-bit
#                conversion, mip chain
#   sounds       Ogg bytes through the mixer's sample and stream creation, then a
#                second of mixing
#   saves        the score table, settings, queued runs and key readers, as bytes and as files in
#                the player's folder (seeds in tests/fuzz/saves_corpus/)
#   replay       replay files through the replay reader, back through the writer,
#                and checked unseen over the shipped level files
#   board        what the world board takes from a request (names, keys, ids, path, client address, query
#                strings, addresses) and from a check's end and record
#   board_answer a world board's answers to a sent run (seeds in tests/fuzz/board_answer_corpus/)
#   names        the name rule, as the board (ICU) and the page (its tables) read it
#                (seeds in tests/fuzz/names_corpus/)
#   world        a world board's pages and lists of runs, as the world view reads them
#                and as every answer of a page's read
#                (seeds in tests/fuzz/world_corpus/)
#   web_decoders the web build's decoders (tests/fuzz/run_web_decoders.sh; not in the default list)
# The image and sound seeds are written by write_seeds, the replay seeds by the
# replay fuzzer itself, into build-fuzz/seeds/ on each run; new inputs go to
# build-fuzz/<target>/corpus/.
# Every binary is built first, side by side; then FUZZ_JOBS targets (default 2)
# fuzz at a time, each for the whole time given, and their figures are printed
# in the order named.
# Usage: tests/fuzz/run.sh [seconds] [target...]   (default: 45 s each, every target)
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${1:-45}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(definitions images sounds saves replay board board_answer world names)
out=$PWD/build-fuzz  # absolute: a fuzzer may work in a folder of its own

# Compiles $out/$1 from the sources in $2 (space-separated) with the flags that
# follow, when it is missing or older than any of them or of the headers in $3.
build() {
  local bin=$out/$1 sources=$2 watch=$3
  shift 3
  # shellcheck disable=SC2086
  if [ ! -x "$bin" ] || [ -n "$(find $sources $watch -newer "$bin" 2>/dev/null)" ]; then
    echo "fuzz: building $bin"
    # shellcheck disable=SC2086
    clang++-14 -std=c++17 -g -O1 -Wall -Wextra -I. $sources -o "$bin" "$@"
  fi
}

sanitize=(-fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
# The small helpers the board shares with the game (glowchain_basics in CMake).
basics="io/whole_number.cpp io/hex.cpp io/printable.cpp io/file_out.cpp"
# The name rule with ICU (glowchain_names in CMake), which every reader of a name uses.
names="names/name_rule.cpp names/letters_icu.cpp names/utf8.cpp"
icu=$(pkg-config --cflags --libs icu-uc icu-i18n)
mkdir -p "$out"

case " ${targets[*]} " in
  *" images "* | *" sounds "*)
    build write_seeds "tests/fuzz/write_seeds.cpp tests/support/image_files.cpp" \
      "tests/support/*.h tools/fixtures/ogg_tone.h tools/assetgen/ogg_writer.h" $(pkg-config --cflags --libs vorbisenc vorbis ogg)
    mkdir -p "$out/seeds/images" "$out/seeds/sounds"
    "$out/write_seeds" "$out/seeds/images" "$out/seeds/sounds"
    ;;
esac

# Builds the binary of target $1 (and its seeds) and sets args, asan and seeds for its run.
prepare() {
  target=$1
  args=()
  asan=
  case $target in
    definitions)
      build fuzz_definitions "game/deffile.cpp game/world.cpp game/pools.cpp game/objects.cpp game/vec.cpp base/random.cpp
        io/file_in.cpp tests/support/files.cpp tests/fuzz/fuzz_definitions.cpp" "game/*.h base/*.h io/*.h tests/support/files.h" \
        "${sanitize[@]}"
      seeds=$PWD/tests/fuzz/corpus
      args=(-max_len=4096 -dict="$PWD/tests/fuzz/definitions.dict")
      ;;
    images)
      build fuzz_images "render/image_check.cpp render/image_load.cpp render/image_devil.cpp render/mip_chain.cpp render/file_lookup.cpp
        io/file_in.cpp tests/fuzz/fuzz_images.cpp" "render/image_*.h render/file_lookup.h io/*.h" "${sanitize[@]}" -lIL -lILU -lILUT -lGL
      seeds=$out/seeds/images
      args=(-max_len=8192)
      # DevIL has no frame pointers: the slow unwinder finds the frames that
      # the leak suppressions name.
      asan=fast_unwind_on_malloc=0
      ;;
    sounds)
      build fuzz_sounds "audio/mixer.cpp audio/mixer_render.cpp audio/mixer_decode.cpp audio/limiter.cpp audio/ogg_vorbisfile.cpp io/file_in.cpp tests/support/files.cpp
        tests/fuzz/fuzz_sounds.cpp" "audio/*.h io/*.h tests/support/files.h" "${sanitize[@]}" $(pkg-config --cflags --libs vorbisfile sdl)
      seeds=$out/seeds/sounds
      # A second of mixing takes well under a second; much longer is a hang.
      args=(-max_len=16384 -timeout=5)
      ;;
    saves)
      build fuzz_saves "saves/scores.cpp saves/settings.cpp saves/bindings.cpp saves/outbox.cpp saves/player_files.cpp saves/course.cpp io/file_in.cpp $basics
        $names tests/support/files.cpp tests/fuzz/fuzz_saves.cpp" "saves/*.h io/*.h names/*.h tests/support/files.h" "${sanitize[@]}" $icu
      seeds=$PWD/tests/fuzz/saves_corpus
      args=(-max_len=2048)
      ;;
    replay)
      # Replays carry the game's version; the fuzzer fits what it accepts to it.
      version=$(sed -n 's/^project(Glowchain VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
      # The whole game without its platform's main and its web side: the check runs unseen.
      # The game's folders, as CMakeLists.txt's CORE_SOURCES lists them (those that exist).
      game_dirs=$(for d in app records world_view replay ghost settings render audio game base fx io saves net daily; do [ -d $d ] && echo $d; done)
      core=$(for d in $game_dirs; do ls $d/*.cpp; done | grep -v \
        -e '^app/main.cpp$' -e '^app/main_web.cpp$' -e '^app/main_check_node.cpp$' -e '^app/main_course_worker.cpp$' -e '^app/platform_web.cpp$' -e '^app/platform_web_board.cpp$' -e '^render/image_stb.cpp$' \
        -e '^audio/ogg_stb.cpp$')
      # shellcheck disable=SC2046
      build fuzz_replay "$(echo $core) $names tests/fuzz/fuzz_replay.cpp" \
        "$(for d in $game_dirs core names; do echo "$d/*.h"; done) tests/fuzz/replay_seeds.h" "${sanitize[@]}" $icu \
        -DFUZZ_GAME_DIR="\"$PWD/content\"" -DGLOWCHAIN_VERSION="\"$version\"" -ffp-contract=off \
        $(pkg-config --cflags --libs sdl glew IL ILU ILUT vorbisfile vorbis ogg libcurl libcrypto) -lGL -lpthread
      seeds=$out/seeds/replay
      mkdir -p "$seeds"
      "$out/fuzz_replay" -write_seeds="$seeds"
      # A whole file is read and checked in well under a second.
      args=(-max_len=65536 -timeout=5)
      ;;
    board)
      build fuzz_board "board/request.cpp board/ids.cpp board/html_escape.cpp board/http.cpp board/client_address.cpp board/check_result.cpp board/verdict.cpp board/copies.cpp board/run_curve.cpp board/curve_svg.cpp saves/check_record.cpp $basics $names tests/fuzz/fuzz_board_request.cpp" \
        "board/request.h board/ids.h board/page_html.h board/http.h board/client_address.h board/check_result.h board/verdict.h board/copies.h board/run_curve.h board/curve_svg.h saves/check_record.h saves/board_identity.h io/*.h names/*.h" \
        "${sanitize[@]}" $(pkg-config --cflags --libs openssl) $icu
      seeds=$PWD/tests/fuzz/board_corpus
      args=(-max_len=1024)
      ;;
    board_answer)
      build fuzz_board_answer "net/board_answer.cpp net/start_answer.cpp saves/daily_start.cpp base/random.cpp $basics tests/fuzz/fuzz_board_answer.cpp" \
        "net/board_answer.h net/start_answer.h saves/daily_start.h base/random.h io/*.h" "${sanitize[@]}"
      seeds=$PWD/tests/fuzz/board_answer_corpus
      args=(-max_len=32768)
      ;;
    world)
      build fuzz_world "net/world_rows.cpp net/world_read.cpp net/board_answer.cpp $basics $names tests/fuzz/fuzz_world_rows.cpp" \
        "net/world_rows.h net/world_read.h net/board_answer.h saves/board_identity.h io/*.h names/*.h" \
        "${sanitize[@]}" $icu
      seeds=$PWD/tests/fuzz/world_corpus
      args=(-max_len=65536)
      ;;
    names)
      # The page's tables, written here from ICU as the build writes them.
      build make_name_table "names/make_table.cpp names/letters_icu.cpp names/utf8.cpp" "names/*.h" $icu
      "$out/make_name_table" "$out/name_table.inc"
      build fuzz_names "$names names/letters_table.cpp tests/fuzz/fuzz_names.cpp" "names/*.h $out/name_table.inc" \
        "${sanitize[@]}" -I"$out" $icu
      seeds=$PWD/tests/fuzz/names_corpus
      args=(-max_len=256)
      ;;
    web_decoders)
      FUZZ_BUILD_ONLY=1 tests/fuzz/run_web_decoders.sh
      ;;
    *)
      echo "fuzz: no target named $target"
      return 2
      ;;
  esac
}

# Fuzzes target $1 for the time given; its figures or its failure go to $out/$1.result.
run() {
  local target=$1 log=$out/$1.log result=$out/$1.result
  if [ "$target" = web_decoders ]; then
    if tests/fuzz/run_web_decoders.sh "$seconds" >"$result" 2>&1; then return 0; fi
    echo "fuzz: $target FAILED" >>"$result"
    return 1
  fi
  prepare "$target" >/dev/null
  mkdir -p "$out/$target/corpus"
  if ! ASAN_OPTIONS=detect_leaks=1${asan:+:$asan} LSAN_OPTIONS=suppressions="$PWD/tests/fuzz/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
       "$out/fuzz_$target" -max_total_time="$seconds" -timeout=20 "${args[@]}" \
       -artifact_prefix="$out/$target/" -print_final_stats=1 \
       "$out/$target/corpus" "$seeds" >"$log" 2>&1; then
    { tail -n 60 "$log"; echo "fuzz: $target FAILED"; } >"$result"
    return 1
  fi
  { grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)|^Done' "$log" || true
    echo "fuzz: $target: no crash, no sanitizer report"; } >"$result"
}

# The builds, side by side; a target that does not build fails the run.
builds=()
for target in "${targets[@]}"; do
  (prepare "$target" >"$out/$target.build" 2>&1) &
  builds+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  if ! wait "${builds[$i]}"; then
    cat "$out/${targets[$i]}.build"
    echo "fuzz: ${targets[$i]} did not build"
    failed=1
  else
    grep '^fuzz: building' "$out/${targets[$i]}.build" || true
  fi
done
[ $failed = 0 ] || exit 1

slots=${FUZZ_JOBS:-2}
echo "fuzz: ${#targets[@]} targets, ${seconds}s each, $slots at a time (logs: $out/<target>.log)"
runs=()
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do wait -n || true; done
  rm -f "$out/$target.result"
  run "$target" &
  runs+=($!)
done
for i in "${!targets[@]}"; do
  wait "${runs[$i]}" || failed=1
  echo "fuzz: ${targets[$i]}:"
  cat "$out/${targets[$i]}.result" 2>/dev/null || echo "fuzz: ${targets[$i]} FAILED before fuzzing"
done
exit $failed

// Seeking in a watched replay as the viewer does it: back to the replay's
// start, then every frame played unshown up to the second asked for. Seeks to
// every tenth second of a whole game, each from the game's end (the longest
// way: all the way back to the start and forward again), and prints the
// slowest and the mean in wall milliseconds. No display: the frames a seek
// plays are never drawn, in a window or not.
//
//   seek_bench GAME_DIR REPLAY
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>

#include "core/console.h"
#include "replay/playback.h"
#include "replay/replay_accept.h"
#include "replay/replay_window.h"
#include "saves/replay_file.h"

int main(int argc, char** argv) {
    if (argc != 3 || chdir(argv[1]) != 0) {
        std::fprintf(stderr, "usage: seek_bench GAME_DIR REPLAY\n");
        return 2;
    }
    sReplay replay;
    if (!LoadReplay(argv[2], replay)) return 2;
    SetConsoleQuiet(true);
    StartUpUnseen();
    BeginWatching(replay, false);
    const long long total = ReplayRecordedMs(replay);
    double worst = 0, sum = 0;
    int seeks = 0;
    for (long long s = 0; s * 1000 <= total; s += 10) {
        SeekWatched(total);
        const auto start = std::chrono::steady_clock::now();
        SeekWatched(s * 1000);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (ReplayPlayedMs() < s * 1000 && s * 1000 <= total) {
            std::fprintf(stderr, "seek to %lld s landed at %lld ms\n", s, ReplayPlayedMs());
            return 1;
        }
        worst = std::max(worst, ms);
        sum += ms;
        ++seeks;
    }
    SetConsoleQuiet(false);
    std::printf("seek in a whole game (%.0f s), from its end: slowest %.1f ms, mean %.1f ms over %d seeks\n",
                static_cast<double>(total) / 1000.0, worst, sum / seeks, seeks);
    return 0;
}

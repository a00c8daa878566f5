// Plays whole games with a scripted player, through the real frame (world update
// and drawing) at a fixed frame step, as fast as the machine allows. Started in
// the game's folder: autoplay steady|casual [--record FILE] [--seconds N] (FILE:
// the game as a replay; N: the player presses Escape after N seconds of play).
#include <GL/glew.h>
#include <SDL.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>

#include "app/frame.h"
#include "app/input.h"
#include "app/shell.h"
#include "app/window_mode.h"
#include "daily/daily_run.h"
#include "game/constants.h"
#include "game/world.h"
#include "replay/recording.h"
#include "saves/daily_start.h"
#include "tools/autoplay/players.h"

namespace {

const int kFrameMs = 16;
// Small, so that filling pixels costs little; the playfield is scaled onto it.
// The pointer moves in whole pixels, 8 playfield units apart.
const int kWindowWidth = 128;
const int kWindowHeight = 96;

// Swallows the game's diagnostic lines, counting the ones that report a hit.
class cHitCounter : public std::streambuf {
public:
    int hits = 0;
    cHitCounter() { line_.reserve(80); }

protected:
    int overflow(int c) override {
        if (c == '\n') {
            if (line_ == "enemy colliding with outsent projectile") ++hits;
            line_.clear();
        } else if (c != EOF && line_.size() < 79) {
            line_.push_back(static_cast<char>(c));
        }
        return c == EOF ? 0 : c;
    }

private:
    std::string line_;
};

void Feed(const sBotInput& in, bool quit) {
    std::uint8_t keys[kKeyCount] = {};
    keys[SDLK_ESCAPE] = quit;
    keys['w'] = in.up;
    keys['a'] = in.left;
    keys['s'] = in.down;
    keys['d'] = in.right;
    int x = static_cast<int>(in.aim.x / kArenaWidth * gWindowWidth + 0.5f);
    int y = static_cast<int>((1.0f - in.aim.y / kArenaHeight) * gWindowHeight + 0.5f);
    TakeInputSnapshot(keys, kKeyCount, in.button ? SDL_BUTTON(1) : 0, x, y);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string who = argc >= 2 ? argv[1] : "";
    std::string record;
    long quitAfterMs = -1;
    bool usage = who != "steady" && who != "casual";
    for (int i = 2; i < argc && !usage; i += 2) {
        if (i + 1 >= argc) {
            usage = true;
        } else if (std::strcmp(argv[i], "--record") == 0) {
            record = argv[i + 1];
        } else if (std::strcmp(argv[i], "--start") == 0) {
            // A day's start as a board hands it out: the game starts from it.
            sDailyStart start;
            usage = !ParseDailyStart(argv[i + 1], start.state);
            if (!usage) SetDailyStart(start);
        } else if (std::strcmp(argv[i], "--seconds") == 0) {
            char* end = nullptr;
            quitAfterMs = std::strtol(argv[i + 1], &end, 10) * 1000;
            usage = *end != '\0' || quitAfterMs <= 0;
        } else {
            usage = true;
        }
    }
    if (usage) {
        std::fprintf(stderr,
                     "usage: autoplay steady|casual [--record FILE] [--seconds N] [--start STATE] (started in the game's folder)\n");
        return 2;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The software renderer is quickest here drawing in this thread, and with the
    // big blocks it takes for every flush kept rather than handed back and faulted in again.
    setenv("LP_NUM_THREADS", "0", 0);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);

    cHitCounter counter;
    std::streambuf* const console = std::cout.rdbuf(&counter);

    sResolution window;
    window.width = kWindowWidth;
    window.height = kWindowHeight;
    StartUp(&window);

    sSteadyPlayer steady;
    sCasualPlayer casual;
    unsigned ticks = 0;
    int level = gWorld.levelIndex;
    int lastScore = 0;
    int hitsBefore = 0;
    int longestChain = 0;
    while (!gQuit) {
        // Window events are swallowed, and the frame runs without the pause around
        // it: a lost focus or a stray key never holds a scripted game.
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        const bool quit = quitAfterMs >= 0 && static_cast<long>(ticks) >= quitAfterMs;
        Feed(who == "steady" ? SteadyStep(steady, gWorld, kFrameMs) : CasualStep(casual, gWorld, kFrameMs), quit);
        // As the game's own loop: Escape ends the game after this frame.
        if (IsKeyDown(SDLK_ESCAPE)) gQuit = true;
        // A level is marked cleared early in the frame after the goal was reached;
        // what happens later in that frame belongs to the next level.
        const int hitsBeforeFrame = counter.hits;
        StartPlayClock(ticks);
        RecordFrameStart();
        RunFrame(ticks);
        RecordFrameEnd();
        ticks += kFrameMs;

        if (gWorld.levelIndex != level) {
            std::printf("level %d cleared at %.1f s score %d hits %d longest chain %d\n", level + 1,
                        gElapsedMs / 1000.0, lastScore, hitsBeforeFrame - hitsBefore, longestChain);
            std::fflush(stdout);
            level = gWorld.levelIndex;
            hitsBefore = hitsBeforeFrame;
            longestChain = 0;
        }
        lastScore = gWorld.score;
        if (gWorld.aim.selectCount > longestChain) longestChain = gWorld.aim.selectCount;
    }
    std::printf("reached level %d score %d\n", gWorld.levelIndex + 1, gWorld.score);
    std::fflush(stdout);
    if (!record.empty() && !SaveRecording(record)) {
        std::fprintf(stderr, "autoplay: could not write the replay to %s\n", record.c_str());
        ShutDown();
        return 1;
    }
    ShutDown();
    std::cout.rdbuf(console);  // the counter goes before the stream does
    return 0;
}

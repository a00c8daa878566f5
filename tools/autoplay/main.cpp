// Plays whole games with a scripted player, through the real frame (world update
// and drawing) at a fixed frame step, as fast as the machine allows. Started in
// the game's folder: autoplay steady|casual [--record FILE] [--seconds N] (FILE:
// the game as a replay; N: the player presses Escape after N seconds of play).
// Players of other starts and paces, for the board's many honest games:
// --splash-ms N (the click comes after N ms on the splash screen, whose glow
// draws from the random sequence: another start), --frame-ms N (the frame
// step, 16 by default), --reaction N (the casual player's reaction in ms) and
// --unseen (the world runs as in a check: nothing drawn, no window) and
// --flashes (each frame drawn is read back and its flashes counted on the
// game's clock: the most in any second is printed at the end).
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
#include <vector>

#include "app/shell.h"
#include "base/constants.h"
#include "core/frame.h"
#include "core/input.h"
#include "core/window_mode.h"
#include "daily/daily_run.h"
#include "game/world.h"
#include "replay/playback.h"
#include "replay/recording.h"
#include "saves/daily_start.h"
#include "tools/autoplay/flashes.h"
#include "tools/autoplay/players.h"

namespace {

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
    long splashMs = 0;
    long frameMs = 16;
    long reactionMs = -1;
    bool unseen = false;
    bool flashes = false;
    bool usage = who != "steady" && who != "casual";
    // A whole number from min to max.
    auto whole = [&](const char* text, long min, long max, long& value) {
        char* end = nullptr;
        value = std::strtol(text, &end, 10);
        usage = usage || end == text || *end != '\0' || value < min || value > max;
    };
    for (int i = 2; i < argc && !usage; i += 2) {
        if (std::strcmp(argv[i], "--unseen") == 0) {
            unseen = true;
            --i;
        } else if (std::strcmp(argv[i], "--flashes") == 0) {
            flashes = true;
            --i;
        } else if (i + 1 >= argc) {
            usage = true;
        } else if (std::strcmp(argv[i], "--splash-ms") == 0) {
            whole(argv[i + 1], 0, 600000, splashMs);
        } else if (std::strcmp(argv[i], "--frame-ms") == 0) {
            whole(argv[i + 1], 1, 1000, frameMs);
        } else if (std::strcmp(argv[i], "--reaction") == 0) {
            whole(argv[i + 1], 0, 5000, reactionMs);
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
                     "usage: autoplay steady|casual [--record FILE] [--seconds N] [--start STATE] [--splash-ms N] "
                     "[--frame-ms N] [--reaction MS] [--unseen] [--flashes] (started in the game's folder)\n");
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
    if (unseen) {
        StartUpUnseen();
        gWindowWidth = kWindowWidth;
        gWindowHeight = kWindowHeight;
        ArmRecording();
    } else {
        StartUp(&window);
    }
    const int kFrameMs = static_cast<int>(frameMs);

    sSteadyPlayer steady;
    sCasualPlayer casual;
    if (reactionMs >= 0) InitCasual(casual, static_cast<int>(reactionMs), kFrameMs);
    flashes = flashes && !unseen;
    cFlashCounter brighter(kWindowWidth, kWindowHeight), white(kWindowWidth, kWindowHeight, true);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWindowWidth * kWindowHeight * 3));
    if (flashes) glPixelStorei(GL_PACK_ALIGNMENT, 1);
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
        // Seconds of play: the splash screen's wait comes before them.
        const bool quit = quitAfterMs >= 0 && static_cast<long>(ticks) >= quitAfterMs + splashMs;
        if (gWorld.showSplash && static_cast<long>(ticks) < splashMs) {
            Feed(sBotInput{}, false);
        } else {
            Feed(who == "steady" ? SteadyStep(steady, gWorld, kFrameMs) : CasualStep(casual, gWorld, kFrameMs), quit);
        }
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
        if (flashes) {
            // The frame as drawn, before the next one clears it.
            glReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
            brighter.Feed(pixels.data(), ticks);
            white.Feed(pixels.data(), ticks);
        }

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
    if (flashes)
        std::printf("flashes: most %d in a second (at %.1f s), %d by a tenth of white (at %.1f s), in %ld frames\n",
                    brighter.Most(), static_cast<double>(brighter.MostAtMs()) / 1000, white.Most(),
                    static_cast<double>(white.MostAtMs()) / 1000, brighter.Frames());
    std::fflush(stdout);
    if (!record.empty() && !SaveRecording(record)) {
        std::fprintf(stderr, "autoplay: could not write the replay to %s\n", record.c_str());
        if (!unseen) ShutDown();
        return 1;
    }
    if (!unseen) ShutDown();
    std::cout.rdbuf(console);  // the counter goes before the stream does
    return 0;
}

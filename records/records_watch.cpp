#include "records/records_watch.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "audio/audio.h"
#include "base/random.h"
#include "core/console.h"
#include "core/frame.h"
#include "core/input.h"
#include "core/pause.h"
#include "core/platform.h"
#include "core/quit.h"
#include "core/results.h"
#include "core/volume.h"
#include "fx/particles.h"
#include "game/world.h"
#include "io/whole_number.h"
#include "render/caption.h"
#include "replay/replay_window.h"
#include "replay/watch_mark.h"
#include "saves/replay_folder.h"

namespace {

constexpr unsigned kDemoWaitDefaultMs = 60000;
// A game the bot played at build time, installed with the data: the demo of a
// fresh install, until the player has a game of their own to show.
const char kBotDemoFile[] = "data/demo.glowchain-replay";

// The splash screen's world as start-up left it, put back after watching.
struct sSplashState {
    sGameWorld world;
    std::string levelFolder;
};
sSplashState gSplash;

// What the splash screen had besides the world when watching began.
struct sAside {
    int elapsedMs = 0;
    float musicIntensity = 0;
    sRandomState random = {};
    std::vector<float> effects;
};

struct sWatchState {
    sReplay replay;  // kept, so that watching allocates once
    sAside aside;
    bool inPasses = false;  // a replay watched a step a pass (the browser)
    bool demo = false;
    unsigned demoWaitMs = kDemoWaitDefaultMs;
    unsigned idleSince = 0;
    bool idleStarted = false;
};
sWatchState gWatch;

sAside CaptureSplash() {
    sAside aside;
    aside.elapsedMs = gElapsedMs;
    aside.musicIntensity = gMusicIntensity;
    aside.random = SaveRandomState();
    SaveParticleState(aside.effects);
    return aside;
}

// The splash screen exactly as before watching; what the devices hold now is
// old news.
void PutSplashBack(const sAside& aside) {
    gWorld = gSplash.world;
    gLevelFolder = gSplash.levelFolder;
    gEndCaptionShown = false;
    gCaptionQueue.clear();
    gQuit = false;
    SetPaused(false);
    // A pause in the replay kept its picture; the game's first pause keeps its own.
    ForgetFrozenPicture();
    ForgetGameRun();
    gElapsedMs = aside.elapsedMs;
    gMusicIntensity = aside.musicIntensity;
    RestoreRandomState(aside.random);
    RestoreParticleState(aside.effects);
    HoldFrameClock(SDL_GetTicks());
    SetMusicMix(gMusicIntensity);
    SetMusicHalved(false);
    SetWatchMark(eWatchMark::kNone);
    SetPausedEscapeGoesBack(false);
    // What was held while watching is old: the next snapshot starts from it,
    // so nothing held then counts as pressed.
    FlushInput();
    RestartDemoWait();
}

void FinishWatching() {
    if (gWatch.demo) {
        SetConsoleQuiet(false);
        SilenceEffects(false);
    }
    gWatch.inPasses = false;
    gWatch.demo = false;
    PutSplashBack(gWatch.aside);
}

}  // namespace

void KeepSplashScreen() {
    gSplash.world = gWorld;
    gSplash.levelFolder = gLevelFolder;
    gWatch.inPasses = gWatch.demo = false;
    gWatch.demoWaitMs = DemoWaitMs(std::getenv("GLOWCHAIN_DEMO_SECONDS"));
    RestartDemoWait();
}

sRefusal ReadRowReplay(const std::string& name, std::string& path) {
    path.clear();
    if (!ReplayFilePath(name, path)) return sRefusal{eRefusal::kMissing, std::string()};
    return ReadReplay(path, gWatch.replay);
}

void SetWatchedReplay(const sReplay& replay) { gWatch.replay = replay; }

eWatching StartWatching(bool demo) {
    gWatch.aside = CaptureSplash();
    // The replay's first frame reads from a snapshot with nothing held, as at a start.
    std::fill(gKeys.begin(), gKeys.end(), 0);
    gMouseDown = false;
    gPad = sPadInput();
    SetWatchMark(demo ? eWatchMark::kDemo : eWatchMark::kReplay);
    SetPausedEscapeGoesBack(true);
    gWatch.demo = demo;
    if (demo) {
        // The game's lines go nowhere during a demo.
        SilenceEffects(true);
        SetConsoleQuiet(true);
    }
    if (PlatformPlaysReplayInOnePass()) {
        WatchReplay(gWatch.replay, demo);
        FinishWatching();
        return eWatching::kOver;
    }
    BeginWatching(gWatch.replay, demo);
    gWatch.inPasses = true;
    return eWatching::kGoing;
}

eWatching WatchingPass() {
    if (!gWatch.inPasses) return eWatching::kNone;
    if (WatchPass(kFramesPerPass) < 0) return eWatching::kGoing;
    FinishWatching();
    return eWatching::kOver;
}

bool Watching() { return gWatch.inPasses; }

unsigned DemoWaitMs(const char* seconds) {
    long long value = 0;
    if (seconds == nullptr || !ParseWholeNumber(seconds, 1, 3600, value)) return kDemoWaitDefaultMs;
    return static_cast<unsigned>(value) * 1000;
}

bool DemoDue(bool touched, unsigned nowTicks) {
    sWatchState& w = gWatch;
    if (touched || !w.idleStarted) {
        w.idleStarted = true;
        w.idleSince = nowTicks;
    }
    if (!gSettings.demo || nowTicks - w.idleSince < w.demoWaitMs) return false;
    w.idleStarted = false;
    return true;
}

void RestartDemoWait() { gWatch.idleStarted = false; }

eWatching RunDemo() {
    const ScoreTable table = CurrentTable();
    const std::string name = table.empty() ? std::string("last") : table.front().id;
    std::string path;
    if (!ReadRowReplay(name, path).Refused()) {
        std::cout << "demo: " << name << std::endl;
        return StartWatching(true);
    }
    // Nothing to show, not even the bot's game: the demo stays away, quietly.
    if (ReadReplay(kBotDemoFile, gWatch.replay).Refused()) return eWatching::kNone;
    std::cout << "demo: bot" << std::endl;
    return StartWatching(true);
}

#include "app/playback.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>

#include "app/display.h"
#include "app/frame.h"
#include "app/frame_input.h"
#include "app/input.h"
#include "app/launch.h"
#include "app/pause.h"
#include "app/platform.h"
#include "app/results.h"
#include "app/console.h"
#include "app/quit.h"
#include "app/volume.h"
#include "audio/audio.h"
#include "fx/particles.h"
#include "game/content_digest.h"
#include "game/random.h"
#include "game/world.h"
#include "game/world_digest.h"
#include "io/file_in.h"
#include "render/draw.h"

namespace {

// A recorded stall longer than this is not waited out in full when watched.
const long long kMaxFrameWaitMs = 1000;
// Passes further apart than this (well beyond the longest wait between two)
// mean the watching stood still meanwhile.
const long long kAwayMs = 2500;

}  // namespace

namespace {

bool Refuse(const std::string& name, const std::string& why) {
    std::cerr << "replay " << name << ": " << why << std::endl;
    return false;
}

}  // namespace

bool ReadReplayFile(const std::string& path, std::string& bytes) {
    switch (ReadFileIn(path, kReplayFileLimit, bytes)) {
    case FileInResult::kOk:
        return true;
    case FileInResult::kMissing:
        return Refuse(path, "no such file");
    case FileInResult::kNotRegular:
        return Refuse(path, "not a regular file");
    case FileInResult::kTooLarge:
        return Refuse(path, "damaged: far too large for a replay");
    case FileInResult::kReadError:
        break;
    }
    return Refuse(path, "cannot be read");
}

bool AcceptReplay(const std::string& name, const std::string& bytes, sReplay& replay) {
    if (bytes.size() > kReplayFileLimit) return Refuse(name, "damaged: far too large for a replay");
    std::string why;
    if (DecodeReplay(bytes, replay, why) != eReplayRead::kOk) return Refuse(name, why);
    if (replay.gameVersion != GameVersion()) {
        // The file's own text: nothing in it may steer the terminal.
        std::string shown = replay.gameVersion;
        for (char& c : shown) {
            if (c < 0x20 || c > 0x7e) c = '?';
        }
        return Refuse(name, "recorded by glowchain " + shown + ", this is glowchain " + GameVersion());
    }
    if (replay.contentDigest != ContentDigest()) {
        return Refuse(name, "recorded with other level files (the level list or a definition file differs)");
    }
    if (replay.startEffects.size() != ParticleStateSize()) {
        return Refuse(name, "damaged: its start state does not fit this game");
    }
    return true;
}

bool LoadReplay(const std::string& path, sReplay& replay) {
    std::string bytes;
    return ReadReplayFile(path, bytes) && AcceptReplay(path, bytes, replay);
}

namespace {

enum class eViewer { kCheck, kWatch, kDemo };

// The viewer's own controls; the recorded game never sees them.
struct sViewer {
    eViewer kind = eViewer::kWatch;
    bool paused = false;
    bool pauseAsked = false;  // the next frame is played, then kept as the paused picture
    bool quit = false;
};

bool AnyPadButton() {
    sPadState pad;
    PlatformReadPad(pad);
    return pad.a || pad.b || pad.x || pad.y || pad.start || pad.rightShoulder || pad.leftShoulder ||
           pad.dpadUp || pad.dpadDown || pad.dpadLeft || pad.dpadRight;
}

void DrainViewerEvents(sViewer& viewer) {
    const bool check = viewer.kind == eViewer::kCheck;
    if (gQuitRequested) viewer.quit = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            viewer.quit = true;
            // The window closed: the game itself ends, not only the watching.
            gQuitRequested = 1;
        } else if (check) {
            continue;
        } else if (event.type == SDL_VIDEORESIZE) {
            ResizeWindow(event.resize.w, event.resize.h);
        } else if (viewer.kind == eViewer::kDemo) {
            // Anything the player does ends the demo, and does nothing else.
            if (event.type == SDL_KEYDOWN || event.type == SDL_MOUSEBUTTONDOWN) viewer.quit = true;
        } else if (event.type == SDL_KEYDOWN) {
            const SDL_keysym& key = event.key.keysym;
            if (key.sym == SDLK_ESCAPE) {
                viewer.quit = true;
            } else if (IsFullscreenKey(key.sym, key.mod)) {
                ToggleFullscreen();
            } else if (key.sym == SDLK_p) {
                if (viewer.paused) {
                    viewer.paused = false;
                    SetMusicHalved(gPaused);
                } else {
                    viewer.pauseAsked = true;
                }
            } else {
                OnVolumeKey(key.sym, SDL_GetTicks());
            }
        }
    }
    if (viewer.kind == eViewer::kDemo && AnyPadButton()) viewer.quit = true;
}

}  // namespace

namespace {

// The replay being played: the frames still to come and the next digest.
struct sPlayback {
    const sReplay* replay = nullptr;
    std::optional<cReplayFrameReader> frames;
    std::size_t nextCheck = 0;
    std::uint32_t index = 0;  // frames played
    unsigned ticks = 0;       // the game's clock, driven by the recorded deltas
    long long playedMs = 0;
    std::ostream* digests = nullptr;
};
sPlayback gPlayback;
std::ostream* gOpeningOut = nullptr;
bool gOpeningNoted = false;

// "digest F HHHHHHHHHHHHHHHH": the frame after which it was taken and the world's digest.
void PrintDigest(std::ostream& out, std::uint32_t frame, std::uint64_t digest) {
    char line[48];
    std::snprintf(line, sizeof line, "digest %u %016llx\n", static_cast<unsigned>(frame),
                  static_cast<unsigned long long>(digest));
    out << line << std::flush;
}

}  // namespace

void BeginReplay(const sReplay& replay, std::ostream* digests) {
    // The game as the click found it. LoadReplay made sure that both states fit.
    gElapsedMs = replay.startElapsedMs;
    RestoreRandomState(replay.startRandom);
    RestoreParticleState(replay.startEffects);
    gPlayback = sPlayback{};
    gPlayback.replay = &replay;
    gPlayback.frames.emplace(replay.frames);
    gPlayback.digests = digests;
    gOpeningNoted = false;
    // A first frame of no time was the first of the game's fresh clock.
    sReplayFrame first;
    cReplayFrameReader peek(replay.frames);
    if (peek.Next(first) && first.delta == 0) {
        ResetFrameClock();
    } else {
        HoldFrameClock(gPlayback.ticks);
    }
    WatchGame();
}

eReplayStep StepReplay() {
    sPlayback& p = gPlayback;
    sReplayFrame frame;
    if (!p.frames || !p.frames->Next(frame)) return eReplayStep::kEnded;
    const std::uint32_t index = p.index++;

    ApplyFrameInput(frame);
    SetPaused(frame.paused);
    if (IsKeyDown(27)) gQuit = true;
    p.ticks += static_cast<unsigned>(frame.delta);
    RunPausableFrame(p.ticks);
    // The total and rank under the end caption, as when it was played.
    NoteGameProgress(gElapsedMs);
    p.playedMs += frame.delta;

    // Held paused frames do not move the game's clock: only played time counts.
    const bool openingPlayed = static_cast<long long>(gElapsedMs) - p.replay->startElapsedMs >= kOpeningMs;
    if (gOpeningOut != nullptr && !gOpeningNoted && (openingPlayed || p.index >= p.replay->frameCount || gQuit)) {
        gOpeningNoted = true;
        char line[40];
        std::snprintf(line, sizeof line, "opening %016llx\n", static_cast<unsigned long long>(WorldDigest()));
        *gOpeningOut << line << std::flush;
    }

    const std::vector<sReplayCheck>& checks = p.replay->checks;
    bool same = true;
    if (p.nextCheck < checks.size() && checks[p.nextCheck].frame == index) {
        const std::uint64_t digest = WorldDigest();
        if (p.digests != nullptr) PrintDigest(*p.digests, index, digest);
        same = digest == checks[p.nextCheck].digest;
        ++p.nextCheck;
    }
    // A game that ends before its record does went another way.
    if (!same || (gQuit && p.index < p.replay->frameCount)) {
        std::cout << std::flush;
        std::cerr << "replay diverged at frame " << index << std::endl;
        return eReplayStep::kDiverged;
    }
    return p.index < p.replay->frameCount ? eReplayStep::kGoing : eReplayStep::kEnded;
}

long long ReplayPlayedMs() { return gPlayback.playedMs; }

void NoteOpeningTo(std::ostream* out) { gOpeningOut = out; }

namespace {

// The result line of a replay played to its end; the exit status.
int EndOfReplay(eReplayStep step, bool check) {
    if (step == eReplayStep::kDiverged) return 1;
    if (step == eReplayStep::kEnded) PrintWatchedResult();
    if (check && step != eReplayStep::kEnded) {
        std::cerr << "replay check stopped at frame " << gPlayback.index << " of " << gPlayback.replay->frameCount
                  << std::endl;
        return 1;
    }
    return 0;
}

}  // namespace

namespace {

// The replay watched now: the viewer's controls and the real clock that paces it.
struct sWatching {
    sViewer viewer;
    long long paceStart = 0;  // when the recorded time began, on the real clock
    long long lastPass = 0;
};
sWatching gWatching;

}  // namespace

void BeginWatching(const sReplay& replay, bool demo) {
    BeginReplay(replay);
    gWatching = sWatching{};
    gWatching.viewer.kind = demo ? eViewer::kDemo : eViewer::kWatch;
    gWatching.paceStart = gWatching.lastPass = SDL_GetTicks();
}

int WatchPass(int maxFrames) {
    sWatching& w = gWatching;
    sViewer& viewer = w.viewer;
    DrainViewerEvents(viewer);
    if (viewer.quit) return 0;
    const long long now = SDL_GetTicks();
    const long long sincePass = now - w.lastPass;
    w.lastPass = now;
    // The time paused, or away (a hidden tab stops the passes), is no part of
    // the recorded game's: the replay goes on from where it stood, never
    // hurrying to catch up.
    if (viewer.paused || sincePass > kAwayMs) w.paceStart += sincePass;
    if (viewer.paused) {
        ShowViewerPause(static_cast<unsigned>(now));
        return -1;
    }
    // A frame is played once the recorded time before it has passed.
    for (int played = 0; played < maxFrames; ++played) {
        long long wait = w.paceStart + ReplayPlayedMs() - now;
        // A frame that stood still for long (a stall when it was played) is
        // not waited out in full: the viewer would think the replay hung.
        if (wait > kMaxFrameWaitMs) {
            w.paceStart -= wait - kMaxFrameWaitMs;
            wait = kMaxFrameWaitMs;
        }
        if (wait > 0) break;
        const eReplayStep step = StepReplay();
        if (step != eReplayStep::kGoing) return EndOfReplay(step, false);
        if (viewer.pauseAsked) {
            // As in play: the frame in which the pause begins is the picture kept.
            viewer.pauseAsked = false;
            viewer.paused = true;
            KeepPausedPicture();
            SetMusicHalved(true);
            break;
        }
    }
    return -1;
}

long long WatchWaitMs() {
    const sWatching& w = gWatching;
    if (w.viewer.paused) return 10;
    const long long wait = w.paceStart + ReplayPlayedMs() - static_cast<long long>(SDL_GetTicks());
    return std::clamp(wait, 0LL, kMaxFrameWaitMs);
}

namespace {

// Watched in a loop of its own: each frame presented, then the wait for the next.
int WatchLoop(const sReplay& replay, bool demo) {
    BeginWatching(replay, demo);
    int status = -1;
    while ((status = WatchPass(1)) < 0) {
        SDL_GL_SwapBuffers();
        const long long wait = WatchWaitMs();
        if (wait > 0) SDL_Delay(static_cast<unsigned>(wait));
    }
    return status;
}

// The check in a window: as fast as possible, nothing presented.
int CheckLoop(const sReplay& replay) {
    BeginReplay(replay);
    sViewer viewer;
    viewer.kind = eViewer::kCheck;
    eReplayStep step = eReplayStep::kGoing;
    while (step == eReplayStep::kGoing) {
        DrainViewerEvents(viewer);
        if (viewer.quit) break;
        step = StepReplay();
    }
    return EndOfReplay(step, true);
}

}  // namespace

int PlayReplay(const sReplay& replay, bool check) { return check ? CheckLoop(replay) : WatchLoop(replay, false); }

int WatchReplay(const sReplay& replay, bool demo) { return WatchLoop(replay, demo); }

int CheckReplay(const std::string& name, const std::string& bytes, std::ostream* digests) {
    sReplay replay;
    if (!AcceptReplay(name, bytes, replay)) return 2;
    StartUpUnseen();
    BeginReplay(replay, digests);
    eReplayStep step = eReplayStep::kGoing;
    while (step == eReplayStep::kGoing && !gQuitRequested) step = StepReplay();
    return EndOfReplay(step, true);
}

void StartUpUnseen() {
    PrintStartLines();
    SetHeadless(true);
    FindScoreTable();
    InitGame();
    gElapsedMs = 0;
}

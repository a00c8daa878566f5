#include "replay/replay_window.h"

#include <SDL.h>

#include <algorithm>

#include "app/pause.h"
#include "audio/audio.h"
#include "replay/playback.h"
#include "replay/viewer.h"

namespace {

// A recorded stall longer than this is not waited out in full when watched.
const long long kMaxFrameWaitMs = 1000;
// Passes further apart than this (well beyond the longest wait between two)
// mean the watching stood still meanwhile.
const long long kAwayMs = 2500;

// The replay watched now: the viewer's controls and the real clock that paces it.
struct sWatching {
    sViewer viewer;
    long long paceStart = 0;  // when the recorded time began, on the real clock
    long long lastPass = 0;
};
sWatching gWatching;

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
        DrawPausedFrame(static_cast<unsigned>(now));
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
            KeepFrozenPicture();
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

int PlayReplay(const sReplay& replay, bool check) { return check ? CheckLoop(replay) : WatchLoop(replay, false); }

int WatchReplay(const sReplay& replay, bool demo) { return WatchLoop(replay, demo); }

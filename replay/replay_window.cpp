#include "replay/replay_window.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "audio/audio.h"
#include "core/console.h"
#include "core/events.h"
#include "core/frame.h"
#include "core/input.h"
#include "core/pause.h"
#include "core/platform.h"
#include "core/quit.h"
#include "core/results.h"
#include "game/world.h"
#include "render/caption.h"
#include "render/draw.h"
#include "replay/playback.h"
#include "replay/viewer.h"
#include "replay/watch_timeline.h"
#include "saves/course.h"

namespace {

// A recorded stall longer than this is not waited out in full when watched.
const long long kMaxFrameWaitMs = 1000;
// Passes further apart than this (well beyond the longest wait between two)
// mean the watching stood still meanwhile.
const long long kAwayMs = 2500;
// The most recorded frames one pass plays (all but the last unshown), so that
// a fast replay keeps up with a slow machine without a pass taking long.
const int kMostFramesPerPass = 64;

// The game as the replay's first frame found it, kept so that it can be
// played again from there (a seek back, Home).
struct sReplayStart {
    sGameWorld world;
    std::string levelFolder;
    float musicIntensity = 0;
};

// The replay watched now: the viewer's controls and the clock that paces it.
struct sWatching {
    const sReplay* replay = nullptr;
    sViewer viewer;
    // The recorded time due now: it runs at the viewer's speed while watching.
    double dueMs = 0;
    long long lastPass = 0;
    long long totalMs = 0;
    sReplayStart start;
    sCourse course;  // the whole replay's, for the timeline
};
sWatching gWatching;

void KeepReplayStart(sReplayStart& start) {
    start.world = gWorld;
    start.levelFolder = gLevelFolder;
    start.musicIntensity = gMusicIntensity;
}

// The game back where the replay begins, and the playing from its first frame.
void RestartReplay(const sWatching& w) {
    gWorld = w.start.world;
    gLevelFolder = w.start.levelFolder;
    gMusicIntensity = w.start.musicIntensity;
    gEndCaptionShown = false;
    gCaptionQueue.clear();
    gQuit = false;
    SetPaused(false);
    RestartWatchedRun();
    // The first frame reads from a snapshot with nothing held, as at a start.
    std::fill(gKeys.begin(), gKeys.end(), 0);
    std::fill(gPrevKeys.begin(), gPrevKeys.end(), 0);
    gMouseDown = gPrevMouseDown = false;
    gPad = gPrevPad = sPadInput();
    BeginReplay(*w.replay);
}

// Frames played and not shown, heard or printed: a seek, the curve. With no
// window at all (a benchmark) nothing is drawn anyway.
struct sUnshown {
    bool quiet, silenced, shown;
    sUnshown() : quiet(ConsoleQuiet()), silenced(EffectsSilenced()), shown(!Headless()) {
        if (shown) SetUnshown(true);
        SetConsoleQuiet(true);
        SilenceEffects(true);
    }
    ~sUnshown() {
        if (shown) SetUnshown(false);
        SetConsoleQuiet(quiet);
        SilenceEffects(silenced);
    }
};

// The whole replay played unseen once, for its course; then back to its start.
void FindCourse(sWatching& w) {
    w.course.points.clear();
    w.course.points.reserve(std::min<std::uint32_t>(w.replay->frameCount, 1u << 16));
    {
        sUnshown unshown;
        NoteCourseTo(&w.course);
        while (StepReplay() == eReplayStep::kGoing) {
        }
        NoteCourseTo(nullptr);
    }
    RestartReplay(w);
}

// Plays on, unshown, up to the frame that reaches targetMs, which is shown.
eReplayStep PlayTo(long long targetMs) {
    {
        sUnshown unshown;
        while (true) {
            const int next = NextReplayDelta();
            if (next < 0 || ReplayPlayedMs() + next >= targetMs) break;
            const eReplayStep step = StepReplay();
            if (step != eReplayStep::kGoing) return step;
        }
    }
    return StepReplay();
}

// A seek, Home or the speed, as the viewer asked since the last pass; the
// watching's status when the replay ended there, else -1.
int FollowAsked(sWatching& w, long long now) {
    sViewer& v = w.viewer;
    const bool seek = v.seekSteps != 0 || v.restartAsked;
    if (seek) {
        const long long at = ReplayPlayedMs();
        const long long target = v.restartAsked ? 0 : at + v.seekSteps * kSeekStepMs;
        v.seekSteps = 0;
        v.restartAsked = false;
        const eReplayStep step = SeekWatched(target);
        if (step != eReplayStep::kGoing) return EndOfReplay(step, false);
        if (v.paused) KeepFrozenPicture();
        w.dueMs = static_cast<double>(ReplayPlayedMs());
        w.lastPass = now;
    }
    if (seek || v.speedChanged) {
        v.speedChanged = false;
        PrintWatchLine(ReplayPlayedMs(), v.speedIndex);
    }
    return -1;
}

// Watched in a loop of its own: each pass presented, then the wait for the next.
int WatchLoop(const sReplay& replay, bool demo) {
    BeginWatching(replay, demo);
    int status = -1;
    while ((status = WatchPass(kMostFramesPerPass)) < 0) {
        SDL_GL_SwapBuffers();
        const long long wait = WatchWaitMs();
        if (wait > 0) SDL_Delay(static_cast<unsigned>(wait));
    }
    return status;
}

}  // namespace

eReplayStep SeekWatched(long long targetMs) {
    const sWatching& w = gWatching;
    targetMs = std::clamp(targetMs, 0LL, w.totalMs);
    if (targetMs < ReplayPlayedMs()) RestartReplay(w);
    return PlayTo(targetMs);
}

void BeginWatching(const sReplay& replay, bool demo) {
    sWatching& w = gWatching;
    w.replay = &replay;
    w.viewer = sViewer();
    w.viewer.kind = demo ? eViewer::kDemo : eViewer::kWatch;
    // What the pad holds now was pressed before: only new presses count.
    PlatformReadPad(w.viewer.pad);
    w.totalMs = ReplayRecordedMs(replay);
    KeepReplayStart(w.start);
    BeginReplay(replay);
    w.course.points.clear();
    // A demo has no controls and no timeline: it plays at once.
    if (!demo) FindCourse(w);
    SetWatchTimeline(demo ? nullptr : &w.course, w.totalMs);
    w.dueMs = 0;
    w.lastPass = SDL_GetTicks();
}

int WatchPass(int maxFrames) {
    sWatching& w = gWatching;
    sViewer& viewer = w.viewer;
    DrainEvents(&viewer);
    if (viewer.quit) return 0;
    const long long now = SDL_GetTicks();
    const long long sincePass = now - w.lastPass;
    w.lastPass = now;
    const double speed = kWatchSpeeds[viewer.speedIndex];
    SetWatchPosition(ReplayPlayedMs(), viewer.speedIndex);
    const int asked = FollowAsked(w, now);
    if (asked >= 0) return asked;
    SetWatchPosition(ReplayPlayedMs(), viewer.speedIndex);
    // The time paused, or away (a hidden tab stops the passes), is no part of
    // the recorded game's: the replay goes on from where it stood, never
    // hurrying to catch up.
    if (!viewer.paused && sincePass <= kAwayMs) w.dueMs += static_cast<double>(sincePass) * speed;
    if (viewer.paused && !viewer.frameAsked) {
        DrawPausedFrame(static_cast<unsigned>(now));
        return -1;
    }
    if (viewer.paused) {
        // One frame, shown, and kept as the paused picture.
        viewer.frameAsked = false;
        const eReplayStep step = StepReplay();
        if (step != eReplayStep::kGoing) return EndOfReplay(step, false);
        KeepFrozenPicture();
        w.dueMs = static_cast<double>(ReplayPlayedMs());
        SetWatchPosition(ReplayPlayedMs(), viewer.speedIndex);
        return -1;
    }
    // A frame that stood still for long (a stall when it was played) is not
    // waited out in full: the viewer would think the replay hung.
    const double most = static_cast<double>(kMaxFrameWaitMs) * speed;
    if (static_cast<double>(ReplayPlayedMs()) - w.dueMs > most) w.dueMs = static_cast<double>(ReplayPlayedMs()) - most;
    // A frame is played once the recorded time before it is due; of those
    // due in one pass only the last is drawn.
    for (int played = 0; played < maxFrames; ++played) {
        if (static_cast<double>(ReplayPlayedMs()) > w.dueMs) break;
        const int next = NextReplayDelta();
        const bool last = played + 1 == maxFrames || next < 0 ||
                          static_cast<double>(ReplayPlayedMs() + next) > w.dueMs;
        const bool hide = !last && !Headless();
        if (hide) SetUnshown(true);
        const eReplayStep step = StepReplay();
        if (hide) SetUnshown(false);
        if (step != eReplayStep::kGoing) return EndOfReplay(step, false);
        SetWatchPosition(ReplayPlayedMs(), viewer.speedIndex);
        if (viewer.pauseAsked && last) {
            // As in play: the frame in which the pause begins is the picture kept.
            viewer.pauseAsked = false;
            viewer.paused = true;
            KeepFrozenPicture();
            SetMusicHalved(true);
            break;
        }
    }
    // Too far behind (a slow machine at a high speed): the view drops the
    // time it could not play rather than hurry on for ever.
    if (w.dueMs - static_cast<double>(ReplayPlayedMs()) > most) w.dueMs = static_cast<double>(ReplayPlayedMs()) + most;
    return -1;
}

long long WatchWaitMs() {
    const sWatching& w = gWatching;
    if (w.viewer.paused) return 10;
    const double speed = kWatchSpeeds[w.viewer.speedIndex];
    const double ahead = static_cast<double>(ReplayPlayedMs()) - w.dueMs;
    const long long now = SDL_GetTicks();
    const long long sincePass = now - w.lastPass;
    const long long wait = static_cast<long long>(ahead / speed) - sincePass;
    return std::clamp(wait, 0LL, kMaxFrameWaitMs);
}

int WatchReplay(const sReplay& replay, bool demo) {
    const int status = WatchLoop(replay, demo);
    SetWatchTimeline(nullptr, 0);
    return status;
}

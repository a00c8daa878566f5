// The browser's entry: the page has the sounds decoded while it loads
// (glowchain_prepare) and calls main after the click that unlocks audio; the
// browser drives the main loop, one pass per animation frame.
#include <GL/glew.h>
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <iostream>
#include <string>

#include "app/ahead.h"
#include "core/board.h"
#include "core/frame.h"
#include "app/game_records.h"
#include "app/launch.h"
#include "core/pause.h"
#include "core/results.h"
#include "app/shell.h"
#include "daily/daily_screen.h"
#include "ghost/curve.h"
#include "audio/audio.h"
#include "records/records.h"
#include "render/draw.h"
#include "replay/recording.h"
#include "replay/replay_accept.h"
#include "replay/replay_window.h"
#include "replay/watch_mark.h"

namespace {

// The page keeps the canvas 4:3 in the browser window; its pixels are the
// device's (crisp at a pixel ratio of 2), and the playfield fills them as
// after a window resize on the desktop.
void FitCanvasToWindow() {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    double ratio = emscripten_get_device_pixel_ratio();
    if (!(ratio >= 1.0 && ratio <= 4.0)) ratio = 1.0;
    int width = static_cast<int>(cssWidth * ratio + 0.5), height = static_cast<int>(cssHeight * ratio + 0.5);
    if (width < 1 || height < 1) return;
    emscripten_set_canvas_element_size("#canvas", width, height);
    ResizeWindow(width, height);
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*) {
    FitCanvasToWindow();
    return EM_FALSE;
}

// A hidden tab pauses the game (shown again, it stays paused until the player
// resumes, as after losing the focus on the desktop) and stands still, its
// sound too; the frame clock is held at the return, so the time away is not
// counted even on the splash screen, which does not pause. (Held, not started
// afresh: the paused frame that follows is still played, and a fresh clock
// would give it a step of no time that no replay can hold.)
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (gQuit) return EM_FALSE;
    // A replay watched from the records keeps its own recorded clock.
    const bool watching = RecordsWatching();
    if (event->hidden) {
        if (!watching) SetPaused(true);
        emscripten_pause_main_loop();
        SDL_PauseAudio(1);
    } else {
        if (!watching) HoldFrameClock(SDL_GetTicks());
        SDL_PauseAudio(0);
        emscripten_resume_main_loop();
    }
    return EM_FALSE;
}

// Stops the loop and the sound and lets the page offer a new game.
void EndOnPage() {
    emscripten_cancel_main_loop();
    ShutDownAudio();
    EM_ASM({
        if (Module.onGameEnded) Module.onGameEnded();
    });
}

void Pass() {
    if (MainLoopPass()) return;
    EM_ASM({
        if (Module.onGameEnding) Module.onGameEnding();
    });
    // The game ended (Escape, or its end after 306 seconds). The page keeps
    // its replay in the browser's storage for "Watch again".
    KeepGameRecords();
    // The end panel draws the score's curves.
    const sEndCurves curves = EndCurves();
    if (curves.gameSeconds > 0) {
        EM_ASM({
            if (!Module.onGameCurve) return;
            var ints = function(at, n) { return Array.from(HEAP32.subarray(at >> 2, (at >> 2) + n)); };
            Module.onGameCurve({
                game: ints($0, $1), gameLevels: ints($2, $3),
                other: ints($4, $5), otherLevels: ints($6, $7), otherName: UTF8ToString($8)
            });
        }, curves.game, curves.gameSeconds, curves.gameLevels, curves.gameLevelCount, curves.other,
            curves.otherSeconds, curves.otherLevels, curves.otherLevelCount, curves.otherName);
    }
    const std::string replay = RecordedReplayBytes();
    if (!replay.empty()) {
        EM_ASM({
            if (Module.onReplaySaved) Module.onReplaySaved(HEAPU8.slice($0, $0 + $1));
        }, replay.data(), replay.size());
    }
    EndOnPage();
}

// Watching a replay: a few recorded frames at the most each animation
// frame, those whose time has come; the browser shows the last.
sReplay gReplay;

void ReplayPass() {
    if (WatchPass(kFramesPerPass) < 0) return;
    EndOnPage();
}

// Chromium and Safari give the keys "-" and "=" the codes 189 and 187, which
// emscripten's SDL passes on as they are (it maps Firefox's 173 and 61): the
// volume keys need their characters.
void MapVolumeKeys() {
    EM_ASM({
        if (typeof SDL !== 'undefined' && SDL.keyCodes) {
            SDL.keyCodes[189] = 45;
            SDL.keyCodes[187] = 61;
        }
    });
}

}  // namespace

// The page calls this once its files are there, before the click to play:
// decoding the first frame's images and the sounds needs no gesture, only the
// audio context does.
extern "C" EMSCRIPTEN_KEEPALIVE void glowchain_prepare() {
    StartLoadingImagesAhead();
    DecodeSoundBank();
}

// The page starts a game with its board's arguments ("--board URL", once
// "--name NAME"; none away from a board), a replay with "--replay FILE", and
// a world run with "--replay FILE --world-run ID NAME RANK".
int main(int argc, char** argv) {
    sCommandLine line;
    ReadCommandLine(argc, argv, line);
    const bool watch = line.replayGiven;
    const bool worldRun = watch && line.worldRun;
    const std::string& runId = line.worldRunId;
    if (watch && !LoadReplay(line.replay, gReplay)) {
        if (worldRun) std::cout << "world: " << runId << " cannot be watched (see the line above)" << std::endl;
        EM_ASM({
            if (Module.onGameEnded) Module.onGameEnded();
        });
        return 2;
    }
    if (!watch) {
        if (line.error.empty())
            ChooseBoard(line.board);
        else
            std::cerr << line.error << std::endl;
    }
    SetQuadBatching(true);
    MapVolumeKeys();
    StartUp();
    FitCanvasToWindow();
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnResize);
    if (watch) {
        // As on the desktop: its mark, and the viewer's P and Escape.
        SetWatchMark(eWatchMark::kReplay);
        BeginWatching(gReplay, false);
        if (worldRun) {
            const int rank = line.worldRunRank;
            std::cout << "world: watching " << runId << " (" << line.worldRunName << ", rank " << rank << ")"
                      << std::endl;
            // The caption beside the mark.
            SetWatchCaption(rank > 0 ? line.worldRunName + ", rank " + std::to_string(rank)
                                     : line.worldRunName + ", not listed");
            WatchBoardRun(rank);
        }
        emscripten_set_main_loop(ReplayPass, 0, 1);
        return 0;
    }
    StartBoard();
    if (line.daily) ChooseDailyAtStart(true);
    InitDaily();
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    emscripten_set_main_loop(Pass, 0, 1);
    return 0;
}

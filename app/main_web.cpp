// The browser's entry: the page calls main after the click that unlocks audio;
// the browser drives the main loop, one pass per animation frame.
#include <GL/glew.h>
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include "app/frame.h"
#include "app/pause.h"
#include "app/replay.h"
#include "app/shell.h"
#include "audio/audio.h"
#include "render/draw.h"

namespace {

// The canvas fills the browser window; the playfield is stretched over it as
// after a window resize on the desktop.
void FitCanvasToWindow() {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    int width = static_cast<int>(cssWidth), height = static_cast<int>(cssHeight);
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
// sound too; the frame clock starts afresh on return, so the time away is not
// counted even on the splash screen, which does not pause.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (gQuit) return EM_FALSE;
    if (event->hidden) {
        SetPaused(true);
        emscripten_pause_main_loop();
        SDL_PauseAudio(1);
    } else {
        ResetFrameClock();
        SDL_PauseAudio(0);
        emscripten_resume_main_loop();
    }
    return EM_FALSE;
}

void Pass() {
    if (MainLoopPass()) return;
    // The game ended (Escape, or its end after 306 seconds): stop the loop and
    // the sound and let the page offer a new game.
    emscripten_cancel_main_loop();
    SaveLastReplay();
    ShutDownAudio();
    EM_ASM({
        if (Module.onGameEnded) Module.onGameEnded();
    });
}

}  // namespace

int main() {
    SetQuadBatching(true);
    StartUp();
    FitCanvasToWindow();
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnResize);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    emscripten_set_main_loop(Pass, 0, 1);
    return 0;
}

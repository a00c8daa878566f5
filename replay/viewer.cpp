#include "replay/viewer.h"

#include <SDL.h>

#include "app/display.h"
#include "app/gamepad.h"
#include "app/pause.h"
#include "app/platform.h"
#include "app/volume.h"
#include "audio/audio.h"
#include "core/quit.h"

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
    if (viewer.kind == eViewer::kDemo) {
        sPadState pad;
        PlatformReadPad(pad);
        if (AnyPadButton(pad)) viewer.quit = true;
    }
}

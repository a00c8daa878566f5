#include "core/events.h"

#include <SDL.h>

#include "core/display.h"
#include "core/input.h"
#include "core/pause.h"
#include "core/platform.h"
#include "core/volume.h"
#include "base/keys.h"
#include "core/quit.h"
#include "daily/daily_screen.h"
#include "records/records.h"
#include "replay/viewer.h"
#include "core/action_keys.h"
#include "settings/settings_screen.h"
#include "game/world.h"
#include "world_view/world_view.h"

namespace {

// What every screen does with a key: fullscreen and volume. True when taken.
bool OnCommonKey(const SDL_keysym& key) {
    if (IsFullscreenKey(key.sym, key.mod)) {
        ToggleFullscreen();
        return true;
    }
    return OnVolumeKey(PlatformKeyIndex(key.sym), SDL_GetTicks());
}

// Commands taken from key events, so that a short tap is never missed between frames.
// Every screen is given the key as the game numbers it (PlatformKeyIndex).
void OnPlayKey(const SDL_keysym& key) {
    const int code = PlatformKeyIndex(key.sym);
    LatchKeyPress(code);
    // The settings screen takes every key: one being bound does nothing else.
    if (SettingsOpen()) {
        NoteSettingsKey(code);
        return;
    }
    if (WorldViewTyping()) {
        NoteWorldTyping(code, (key.mod & KMOD_SHIFT) != 0, PlatformTypedCharacter(key.sym, key.unicode));
        return;
    }
    if (gWorld.showSplash && !RecordsOpen() && IsActionKey(kActionSettings, code)) {
        OpenSettings();
        return;
    }
    NoteRecordsKey(code);
    if (IsActionKey(kActionPause, code)) {
        TogglePause();
    } else if (code == 'y') {
        NoteDailyKey();
    } else {
        OnCommonKey(key);
    }
}

void OnWatchKey(sViewer& viewer, const SDL_keysym& key) {
    if (viewer.kind == eViewer::kDemo) {
        // Anything the player does ends the demo, and does nothing else.
        viewer.quit = true;
    } else if (PlatformKeyIndex(key.sym) == kKeyEscape) {
        viewer.quit = true;
    } else if (!OnCommonKey(key)) {
        OnViewerKey(viewer, PlatformKeyIndex(key.sym));
    }
}

}  // namespace

void DrainEvents(sViewer* viewer) {
    if (viewer != nullptr && gQuitRequested) viewer->quit = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            if (viewer == nullptr) {
                gQuit = true;
            } else {
                // The window closed: the game itself ends, not only the watching.
                viewer->quit = true;
                gQuitRequested = 1;
            }
        } else if (event.type == SDL_VIDEORESIZE) {
            ResizeWindow(event.resize.w, event.resize.h);
        } else if (event.type == SDL_ACTIVEEVENT) {
            // A replay watched goes on unfocused; play pauses.
            if (viewer == nullptr) OnActiveEvent(event.active.gain != 0, event.active.state);
        } else if (event.type == SDL_KEYDOWN) {
            if (viewer == nullptr) {
                OnPlayKey(event.key.keysym);
            } else {
                OnWatchKey(*viewer, event.key.keysym);
            }
        } else if (event.type == SDL_MOUSEBUTTONDOWN) {
            if (viewer == nullptr) {
                LatchButtonPress(event.button.button);
            } else if (viewer->kind == eViewer::kDemo) {
                viewer->quit = true;
            }
        }
    }
    if (viewer == nullptr) return;
    if (viewer->kind == eViewer::kDemo) {
        sPadState pad;
        PlatformReadPad(pad);
        if (AnyPadButton(pad)) viewer->quit = true;
    } else {
        ReadViewerPad(*viewer);
    }
}

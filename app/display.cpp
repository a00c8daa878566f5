#include "app/display.h"

#include <SDL.h>

#include "app/shell.h"

namespace {

// The window's size before it went fullscreen, to go back to.
int gWindowedWidth = 0;
int gWindowedHeight = 0;

}  // namespace

bool IsFullscreenKey(int sym, int mod) {
    if (sym == SDLK_F11) return true;
    return (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT) != 0;
}

void ToggleFullscreen() {
    SDL_Surface* screen = SDL_GetVideoSurface();
    if (screen == nullptr) return;
    const bool leaving = (screen->flags & SDL_FULLSCREEN) != 0;
    if (!leaving) {
        gWindowedWidth = gWindowWidth;
        gWindowedHeight = gWindowHeight;
    }
    // A game that started fullscreen goes back to the size it was opened with.
    if (gWindowedWidth <= 0 || gWindowedHeight <= 0) {
        gWindowedWidth = screen->w;
        gWindowedHeight = screen->h;
    }
    if (SDL_WM_ToggleFullScreen(screen) == 0) return;
    // Going fullscreen, a resize event of the desktop's size follows; coming
    // back, none does.
    if (leaving) ResizeWindow(gWindowedWidth, gWindowedHeight);
}

void AskForDisplayPacing() { SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, 1); }

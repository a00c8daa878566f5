#include "app/display.h"

#include <GL/glew.h>
#include <SDL.h>

#include "app/platform.h"
#include "game/constants.h"
#include "settings/controls.h"
#include "render/draw.h"
#include "render/framebuffer.h"

int gWindowWidth = 1024;
int gWindowHeight = 768;

namespace {

// The window's size before it went fullscreen, to go back to.
int gWindowedWidth = 0;
int gWindowedHeight = 0;

}  // namespace

void ResizeWindow(int width, int height) {
    gWindowWidth = width;
    gWindowHeight = height;
    gFrameBuffer.SetSize(Vec2f(static_cast<float>(width), static_cast<float>(height)));
    glMatrixMode(GL_MODELVIEW);
}

bool IsFullscreenKey(int sym, int mod) {
    if (IsActionKey(kActionFullscreen, PlatformKeyIndex(sym))) return true;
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

void BeginPlayfieldFrame() {
    gFrameBuffer.SetClearColor(Color4f{0.0f, 0.0f, 0.0f, 0.0f});
    gFrameBuffer.Bind();
    if (Headless()) return;

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kArenaWidth, 0, kArenaHeight, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

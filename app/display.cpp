/*
 * Keeps the window's size, works out which part of it the playfield fills and prepares the
 * projection for drawing. A new size goes through ResizeWindow, which passes it on to
 * gFrameBuffer. PlayfieldArea derives its rectangle afresh from the current size and gKeepShape,
 * so there is no stored copy to keep in step.
 */
#include "core/display.h"

#include <GL/glew.h>
#include <SDL.h>

#include "core/platform.h"
#include "base/constants.h"
#include "base/keys.h"
#include "core/action_keys.h"
#include "render/draw.h"
#include "render/framebuffer.h"

int gWindowWidth = 1024;
int gWindowHeight = 768;
bool gKeepShape = false;

namespace {

// The window's size before it went fullscreen, to go back to.
int gWindowedWidth = 0;
int gWindowedHeight = 0;

}  // namespace

sPlayfieldArea KeptShapeArea(int width, int height) {
    sPlayfieldArea area;
    // Whole pixels, the larger side cut to 4:3 and centred.
    const long long w = width, h = height;
    // Cross-multiplying compares the shape with 4:3 without rounding. A 1920 by 1080 window gives
    // 5760 > 4320, so the area is 1440 by 1080 at x 240, y 0; an 800 by 800 one takes the other
    // branch and gets 800 by 600 at y 100.
    if (w * 3 > h * 4) {
        area.height = height;
        area.width = static_cast<int>(h * 4 / 3);
    } else {
        area.width = width;
        area.height = static_cast<int>(w * 3 / 4);
    }
    area.x = (width - area.width) / 2;
    area.y = (height - area.height) / 2;
    return area;
}

sPlayfieldArea PlayfieldArea() {
    if (gKeepShape) return KeptShapeArea(gWindowWidth, gWindowHeight);
    return sPlayfieldArea{0, 0, gWindowWidth, gWindowHeight};
}

void ResizeWindow(int width, int height) {
    gWindowWidth = width;
    gWindowHeight = height;
    gFrameBuffer.SetSize(Vec2f(static_cast<float>(width), static_cast<float>(height)));
    if (gKeepShape) {
        const sPlayfieldArea area = PlayfieldArea();
        gFrameBuffer.SetDrawnArea(Vec2f(static_cast<float>(area.x), static_cast<float>(area.y)),
                                  Vec2f(static_cast<float>(area.width), static_cast<float>(area.height)));
    }
    glMatrixMode(GL_MODELVIEW);
}

bool IsFullscreenKey(int sym, int mod) {
    const int key = PlatformKeyIndex(sym);
    if (IsActionKey(kActionFullscreen, key)) return true;
    // Alt with Enter works whatever key the action is bound to.
    return (key == kKeyReturn || key == kKeyPadEnter) && (mod & KMOD_ALT) != 0;
}

void ToggleFullscreen() {
    SDL_Surface* screen = SDL_GetVideoSurface();
    if (screen == nullptr) return;
    // Read before the toggle, which changes the mode this flag describes.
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
    // The matrix calls below go straight to OpenGL, so a headless run stops here.
    if (Headless()) return;

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kArenaWidth, 0, kArenaHeight, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

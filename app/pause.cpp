#include "core/pause.h"

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>

#include "audio/audio.h"
#include "base/constants.h"
#include "core/display.h"
#include "core/frame.h"
#include "core/input.h"
#include "core/volume.h"
#include "game/world.h"
#include "render/draw.h"
#include "render/framebuffer.h"
#include "render/texture.h"
#include "replay/watch_mark.h"
#include "settings/comfort.h"

bool gPaused = false;

namespace {

// The last frame played before the pause, copied out of the window once.
GLuint gFrozenTexture = 0;
bool gPictureKept = false;
bool gEscapeGoesBack = false;

// The kept picture over the whole playfield, whatever the window's size now,
// and the panel over it. The blending is left as the world left it.
void DrawPausedPicture() {
    if (Headless()) return;
    // GL is set directly here: draw what batched quads are pending first.
    ForgetQuadState();
    GLboolean blending = glIsEnabled(GL_BLEND);
    GLint source = GL_ONE, destination = GL_ZERO;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &destination);

    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, gFrozenTexture);
    glColor4f(1, 1, 1, 1);
    // The copy's first row is the window's bottom row.
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(kArenaWidth, 0);
    glTexCoord2f(1, 1);
    glVertex2f(kArenaWidth, kArenaHeight);
    glTexCoord2f(0, 1);
    glVertex2f(0, kArenaHeight);
    glEnd();

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GetTexture(PausedPanelImage(gEscapeGoesBack))->Bind(0);
    DrawQuad(Vec2f(512, 384), Vec2f(512, 256));
    DrawPausedKeys();
    FlushQuads();

    glBlendFunc(static_cast<GLenum>(source), static_cast<GLenum>(destination));
    if (!blending) glDisable(GL_BLEND);
    ForgetQuadState();
}

}  // namespace

void KeepFrozenPicture() {
    // Whether a picture is kept decides how the next frames run: unseen too.
    gPictureKept = true;
    if (Headless()) return;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // The playfield's part of the window, bars left out.
    const sPlayfieldArea area = PlayfieldArea();
    const int width = std::clamp(area.width, 1, std::max(1, static_cast<int>(maxSize)));
    const int height = std::clamp(area.height, 1, std::max(1, static_cast<int>(maxSize)));
    glActiveTexture(GL_TEXTURE0);
    if (gFrozenTexture == 0) glGenTextures(1, &gFrozenTexture);
    glBindTexture(GL_TEXTURE_2D, gFrozenTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, area.x, area.y, width, height, 0);
    ForgetQuadState();  // a texture was bound here, not through the quads' state
}

void ForgetFrozenPicture() { gPictureKept = false; }

void DrawPausedFrame(unsigned nowTicks) {
    BeginPlayfieldFrame();
    DrawPausedPicture();
    DrawVolumeLevel(nowTicks);
    DrawRecordsMarks();
    gFrameBuffer.Unbind();
}

namespace {

void RunPausedFrame(unsigned nowTicks) {
    HoldFrameClock(nowTicks);
    // A release while paused launches nothing: the chain is let go of unfired.
    if (WasChainHeld() && !IsChainHeld()) gWorld.DropChain();
    DrawPausedFrame(nowTicks);
}

}  // namespace

void SetPaused(bool paused) {
    if (paused && gWorld.showSplash) return;
    if (paused == gPaused) return;
    gPaused = paused;
    // A pause keeps a picture of its own first frame: never one a replay's
    // viewer kept before (that pause began with a held frame and showed it).
    gPictureKept = false;
    SetMusicHalved(paused);
}

void SetPausedEscapeGoesBack(bool back) { gEscapeGoesBack = back; }

void TogglePause() { SetPaused(!gPaused); }

void OnActiveEvent(bool gained, unsigned state) {
    if (!gained && (state & (SDL_APPINPUTFOCUS | SDL_APPACTIVE)) != 0) SetPaused(true);
}

void RunPausableFrame(unsigned nowTicks) {
    if (gPaused && gPictureKept) {
        RunPausedFrame(nowTicks);
        return;
    }
    RunFrame(nowTicks);
    if (gPaused) KeepFrozenPicture();
}

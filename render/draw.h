// Textured quads in the 1024 by 768 playfield (y up) and the drawing state
// they use.
//
// The desktop draws every quad at once, one glBegin/glEnd each, with the GL
// state set as it comes. The web build batches (SetQuadBatching): the GL
// emulation there costs dearly per glBegin/glEnd and per matrix call, so quads
// are collected while texture and blending stay the same and drawn in one
// glBegin/glEnd, with colour and translation applied per vertex on the CPU.
// Game code sets colour, blending, translation and textures only through
// these calls, so both ways draw the same picture.
#pragma once

#include "game/vec.h"

void DrawQuad(Vec2f centre, Vec2f size);
void DrawSquare(float x, float y, float side);

// glColor4f for the quads that follow.
void QuadColor(float r, float g, float b, float a);
// glEnable(GL_BLEND) and glBlendFunc.
void QuadEnableBlend();
void QuadDisableBlend();
void QuadBlendFunc(unsigned src, unsigned dst);
// glPushMatrix, glTranslatef(x, y, 0) and glPopMatrix on the model-view matrix.
void QuadPushMatrix();
void QuadTranslate(float x, float y);
void QuadPopMatrix();
// Selects the texture unit, enables the target and binds the texture.
void BindQuadTexture(int unit, unsigned target, unsigned id);

// Nothing is drawn at all (a replay's check, with no display): the calls above
// and the frame buffer's do nothing, and an image is looked at only for the
// lines its load would print, never decoded. What the game decides as it draws
// (its random draws, timers and queues) goes on exactly as when drawn.
void SetHeadless(bool on);
bool Headless();
// Frames played in a window but not shown (a replay's seek, the frames a fast
// replay passes over): nothing is drawn, as headless, but an image met for the
// first time is still loaded, for the frames that are shown after.
void SetUnshown(bool on);
bool HeadlessWithoutWindow();

// Chosen once by the build; tests switch it to compare both ways.
void SetQuadBatching(bool on);
bool QuadBatching();
// Draws the quads collected so far; call before any other GL work (clearing,
// the viewport, reading pixels, the end of a frame). Does nothing unbatched.
void FlushQuads();
// After GL state was changed behind the batcher's back (texture loading,
// tests): bind and set everything afresh on the next use.
void ForgetQuadState();

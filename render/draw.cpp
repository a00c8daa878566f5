/*
 * Turns quads and their drawing state into GL calls, at once or through a buffer drawn later in
 * one go. The drawing calls look at gHeadless first, which drops them, then at gBatching. When
 * batching, colour and translation are kept in gState and copied into each quad as it is
 * collected, so changing them needs no flush. Blending and texture hold for the whole buffer, so a
 * real change of either first draws what is pending.
 */
#include "render/draw.h"

#include <GL/glew.h>


namespace {

bool gBatching = false;
bool gHeadless = false;
// True only together with gHeadless; it tells frames played unshown in a window from running with
// no window.
bool gUnshown = false;

// Quads waiting to be drawn; they share the bound texture and the blending.
struct sPendingQuad {
    // The translation is already added in, so later translations, pushes and pops leave a
    // collected quad where it was.
    float left, bottom, right, top;
    float r, g, b, a;
};
constexpr int kBatchCapacity = 4096;
sPendingQuad gPending[kBatchCapacity];
int gPendingCount = 0;

// State as the batcher last set it in GL.
struct sQuadState {
    float r = 1, g = 1, b = 1, a = 1;  // clamped as fixed-function GL clamps vertex colours
    float x = 0, y = 0;                // translation
    int unit = -1;
    unsigned enabledTarget = 0;  // texturing is never switched off again once on
    unsigned target = 0, texture = 0;
    bool textureKnown = false;
    int blendEnabled = -1;  // -1: not known
    unsigned blendSrc = 0, blendDst = 0;
    bool blendFuncKnown = false;
};
sQuadState gState;
constexpr int kMaxPushes = 32;
float gPushedX[kMaxPushes], gPushedY[kMaxPushes];
int gPushes = 0;

// Values above 1 give 1, so a caption's alpha of 2.5 stays opaque; a NaN fails both comparisons
// and gives 0.
float Clamp01(float v) { return v > 1.0f ? 1.0f : (v > 0.0f ? v : 0.0f); }

// t = 0, the first row of the image, lies on the top edge.
void EmitQuad(float left, float bottom, float right, float top) {
    if (gHeadless) return;
    if (gBatching) {
        // A full buffer is drawn and emptied, and the new quad takes slot 0 under the same texture
        // and blending.
        if (gPendingCount == kBatchCapacity) FlushQuads();
        // Translation is added here because the matrix is not touched when batching; the immediate
        // path below passes plain edges and leaves it to GL.
        gPending[gPendingCount++] = {left + gState.x, bottom + gState.y, right + gState.x, top + gState.y,
                                     gState.r, gState.g, gState.b, gState.a};
        return;
    }
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex2f(left, bottom);
    glTexCoord2f(0, 0);
    glVertex2f(left, top);
    glTexCoord2f(1, 0);
    glVertex2f(right, top);
    glTexCoord2f(1, 1);
    glVertex2f(right, bottom);
    glEnd();
}

void EmitVertex(const sPendingQuad& q, float s, float t, float x, float y) {
    glColor4f(q.r, q.g, q.b, q.a);
    glTexCoord2f(s, t);
    glVertex2f(x, y);
}

}  // namespace

// Looks at neither gHeadless nor gBatching, so the functions that switch those modes can still
// draw what was collected before the switch.
void FlushQuads() {
    if (gPendingCount == 0) return;
    // The GL emulation of the web build needs the same attributes in the same
    // order for every vertex of one glBegin/glEnd.
    glBegin(GL_QUADS);
    for (int i = 0; i < gPendingCount; ++i) {
        const sPendingQuad& q = gPending[i];
        EmitVertex(q, 0, 1, q.left, q.bottom);
        EmitVertex(q, 0, 0, q.left, q.top);
        EmitVertex(q, 1, 0, q.right, q.top);
        EmitVertex(q, 1, 1, q.right, q.bottom);
    }
    glEnd();
    gPendingCount = 0;
}

void SetHeadless(bool on) {
    FlushQuads();
    gHeadless = on;
    gUnshown = false;
}

bool Headless() { return gHeadless; }

// Switching it off also ends a headless state that SetHeadless began, as both share gHeadless.
void SetUnshown(bool on) {
    FlushQuads();
    gUnshown = on;
    gHeadless = on;
}

bool HeadlessWithoutWindow() { return gHeadless && !gUnshown; }

void SetQuadBatching(bool on) {
    FlushQuads();
    gBatching = on;
    // Starts from white, no translation and nothing known of GL, so the first bind and blend calls
    // reach GL. Saved translations are dropped too, so switch outside any push and pop pair.
    gState = sQuadState();
    gPushes = 0;
}

bool QuadBatching() { return gBatching; }

// Colour, translation and pushes stay, as they live only on the CPU. The old texture and blend
// values may stay as well: with their known flags cleared they are not trusted for skipping a
// call.
void ForgetQuadState() {
    FlushQuads();
    gState.unit = -1;
    gState.enabledTarget = 0;
    gState.textureKnown = false;
    gState.blendEnabled = -1;
    gState.blendFuncKnown = false;
}

void QuadColor(float r, float g, float b, float a) {
    if (gHeadless) return;
    if (!gBatching) {
        glColor4f(r, g, b, a);
        return;
    }
    gState.r = Clamp01(r);
    gState.g = Clamp01(g);
    gState.b = Clamp01(b);
    gState.a = Clamp01(a);
}

void QuadEnableBlend() {
    if (gHeadless) return;
    if (gBatching) {
        // The unknown state, -1, equals neither 0 nor 1, so the first enable or disable always
        // reaches GL.
        if (gState.blendEnabled == 1) return;
        FlushQuads();
        gState.blendEnabled = 1;
    }
    glEnable(GL_BLEND);
}

void QuadDisableBlend() {
    if (gHeadless) return;
    if (gBatching) {
        if (gState.blendEnabled == 0) return;
        FlushQuads();
        gState.blendEnabled = 0;
    }
    glDisable(GL_BLEND);
}

void QuadBlendFunc(unsigned src, unsigned dst) {
    if (gHeadless) return;
    if (gBatching) {
        if (gState.blendFuncKnown && gState.blendSrc == src && gState.blendDst == dst) return;
        FlushQuads();
        gState.blendFuncKnown = true;
        gState.blendSrc = src;
        gState.blendDst = dst;
    }
    glBlendFunc(src, dst);
}

void QuadPushMatrix() {
    if (gHeadless) return;
    if (!gBatching) {
        glPushMatrix();
        return;
    }
    // The translation is all there is to save, since no rotation or scale exists here. Pushes must
    // not nest deeper than kMaxPushes.
    if (gPushes == kMaxPushes) return;
    gPushedX[gPushes] = gState.x;
    gPushedY[gPushes] = gState.y;
    ++gPushes;
}

void QuadTranslate(float x, float y) {
    if (gHeadless) return;
    if (!gBatching) {
        glTranslatef(x, y, 0.0f);
        return;
    }
    // Translations add up as glTranslatef calls do: (10, 5) and then (3, 0) gives (13, 5).
    gState.x += x;
    gState.y += y;
}

void QuadPopMatrix() {
    if (gHeadless) return;
    if (!gBatching) {
        glPopMatrix();
        return;
    }
    if (gPushes == 0) return;
    --gPushes;
    gState.x = gPushedX[gPushes];
    gState.y = gPushedY[gPushes];
}

void BindQuadTexture(int unit, unsigned target, unsigned id) {
    if (gHeadless) return;
    if (!gBatching) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glEnable(target);
        glBindTexture(target, id);
        return;
    }
    // Each GL call costs in the emulation: only what changes.
    if (gState.textureKnown && gState.unit == unit && gState.target == target && gState.texture == id) return;
    // Must come before any GL call below, or the pending quads would be drawn with the new
    // texture.
    FlushQuads();
    if (gState.unit != unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        gState.unit = unit;
        // GL enables a target per texture unit, so what was enabled on the old unit says nothing
        // about the new one.
        gState.enabledTarget = 0;
    }
    if (gState.enabledTarget != target) {
        glEnable(target);
        gState.enabledTarget = target;
    }
    glBindTexture(target, id);
    gState.textureKnown = true;
    gState.target = target;
    gState.texture = id;
}

void DrawQuad(Vec2f centre, Vec2f size) {
    // Centre (512, 712) with size (384, 96) gives edges 320 to 704 across and 664 to 760 up.
    Vec2f half = size / 2.0f;
    EmitQuad(centre.x - half.x, centre.y - half.y, centre.x + half.x, centre.y + half.y);
}

void DrawSquare(float x, float y, float side) {
    float half = side / 2.0f;
    EmitQuad(x - half, y - half, x + half, y + half);
}

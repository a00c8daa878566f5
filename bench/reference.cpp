/*
 * Flattens the world's current state into a list of textured quads and draws that list with
 * immediate-mode OpenGL. BuildReference fills the list once; both draw functions only read it, so
 * later changes in the world do not show until it is built again. The list holds OpenGL texture
 * names rather than textures, so these must stay loaded while it is drawn. BeginFrame sets up the
 * coordinates the quads are given in and belongs before either draw function.
 */
#include "bench/reference.h"

#include <GL/glew.h>

#include <string>
#include <vector>

#include "base/constants.h"
#include "core/frame.h"
#include "game/world.h"
#include "render/digits.h"
#include "render/texture.h"

namespace {

// x and y are the centre, w and h the full extents, in playfield units; drawing goes half an
// extent to each side.
struct Quad {
    unsigned texture;
    float x, y, w, h;
    float alpha;
    bool alphaBlend;  // normal alpha blending instead of additive
};

// The order is the drawing order and must be kept: an alpha-blended quad dims what is already
// beneath it, so moving it changes the picture.
std::vector<Quad> gReference;

void AddObject(const sGameObj& obj, float size, float alpha = 1.0f) {
    gReference.push_back({GetTexture(obj.texture)->id, obj.pos.x, obj.pos.y, size, size, alpha, false});
}

// Adds one quad for each digit PlaceDigits hands to the callback; w and h serve both the placing
// and the quad's size.
void AddDigits(int value, float x, float y, float w, float h, float alpha, bool alphaBlend) {
    const std::string text = std::to_string(value);
    PlaceDigits(text.c_str(), Vec2f(x, y), Vec2f(w, h), [&](cTexture* digit, Vec2f centre) {
        gReference.push_back({digit->id, centre.x, centre.y, w, h, alpha, alphaBlend});
    });
}

}  // namespace

void BuildReference() {
    const sGameWorld& w = gWorld;
    gReference.clear();
    for (const sDangerSpawn& s : w.spawns) AddObject(s, s.size);
    for (const sEnemy& e : w.enemies) {
        if (!e.inUse) continue;
        AddObject(e, e.size);
        // A chainOrder of 0 means no marker and no number. The number sits right of and below the
        // centre: an enemy of size 40 at (100, 200) has it placed from (132, 180).
        if (e.chainOrder != 0) {
            gReference.push_back({GetTexture(e.markerTexture)->id, e.pos.x, e.pos.y, e.size, e.size, 1, false});
            AddDigits(e.chainOrder, e.pos.x + 0.8f * e.size, e.pos.y - 0.5f * e.size, e.digitSize.x, e.digitSize.y,
                      1, true);
        }
    }
    AddObject(w.player, w.player.size);
    AddObject(w.aim, w.aim.size);
    for (const sPlayerProjectiles& p : w.projectiles)
        if (p.inUse) AddObject(p, p.size);
    // Attached dots store their offset from the ship; they are drawn around it
    // (the reference leaves out the small sway).
    for (const sAttachedDot& d : w.attachedDots)
        if (d.inUse)
            gReference.push_back({GetTexture(d.texture)->id, w.player.pos.x + d.pos.x, w.player.pos.y + d.pos.y,
                                  d.size * d.growth, d.size * d.growth, 1, false});
    for (const sDangerDot& d : w.dangerDots)
        if (d.inUse) AddObject(d, d.size);
    AddDigits(w.levelIndex + 1, 64, 660, 32, 64, 1, false);
    AddDigits(LevelPercent(w.score, w.levelGoals[w.levelIndex]), 64, 560, 32, 64, 1, false);
    gReference.push_back({GetTexture("0-9/Percent.png")->id, 124, 560, 32, 64, 1, false});
    // The remaining time is read once, so the number, and with it the count of quads, stays as it
    // was when built.
    AddDigits(kEndCaptionMs - gElapsedMs, 464, 460, 32, 64, 0.3f, false);
}

// Each pass begins with additive blending, which is why an alpha-blended quad sets it back
// afterwards. Texturing is not enabled here, so GL_TEXTURE_2D must already be on.
void DrawReference() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    for (const Quad& q : gReference) {
        if (q.alphaBlend) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, q.texture);
        glColor4f(1, 1, 1, q.alpha);
        float hw = q.w / 2, hh = q.h / 2;
        glBegin(GL_QUADS);
        // The texture's t runs down while y runs up, so t = 0 belongs to the upper edge.
        glTexCoord2f(0, 1);
        glVertex2f(q.x - hw, q.y - hh);
        glTexCoord2f(0, 0);
        glVertex2f(q.x - hw, q.y + hh);
        glTexCoord2f(1, 0);
        glVertex2f(q.x + hw, q.y + hh);
        glTexCoord2f(1, 1);
        glVertex2f(q.x + hw, q.y - hh);
        glEnd();
        if (q.alphaBlend) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    }
}

void BeginFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    // glOrtho multiplies the current matrix, so without this reset the projections would pile up
    // from frame to frame.
    glLoadIdentity();
    glOrtho(0, kArenaWidth, 0, kArenaHeight, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

std::size_t ReferenceQuadCount() { return gReference.size(); }

// Joins only neighbouring quads, which keeps the drawing order: textures A, A, B, A with equal
// blending make three batches. The blending of the last batch stays set afterwards.
void DrawReferenceBatched() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    size_t i = 0;
    while (i < gReference.size()) {
        const Quad& first = gReference[i];
        glBlendFunc(GL_SRC_ALPHA, first.alphaBlend ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);
        glBindTexture(GL_TEXTURE_2D, first.texture);
        glBegin(GL_QUADS);
        for (; i < gReference.size(); ++i) {
            const Quad& q = gReference[i];
            // Neither the texture nor the blending can change between glBegin and glEnd, so a
            // difference ends the batch. The first quad always matches itself, so each batch
            // advances i; alpha may vary within one, being set with the vertices.
            if (q.texture != first.texture || q.alphaBlend != first.alphaBlend) break;
            float hw = q.w / 2, hh = q.h / 2;
            glColor4f(1, 1, 1, q.alpha);
            glTexCoord2f(0, 1);
            glVertex2f(q.x - hw, q.y - hh);
            glColor4f(1, 1, 1, q.alpha);
            glTexCoord2f(0, 0);
            glVertex2f(q.x - hw, q.y + hh);
            glColor4f(1, 1, 1, q.alpha);
            glTexCoord2f(1, 0);
            glVertex2f(q.x + hw, q.y + hh);
            glColor4f(1, 1, 1, q.alpha);
            glTexCoord2f(1, 1);
            glVertex2f(q.x + hw, q.y - hh);
        }
        glEnd();
    }
}

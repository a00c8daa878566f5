/*
 * Draws text as one quad per letter along a pen that every character moves, with or without an
 * image.
 */
#include "render/glyph_text.h"

#include "render/draw.h"
#include "render/image_names.h"
#include "render/texture.h"

namespace {

// Each letter's image looked up once: the cache's entries never move.
cTexture* Letter(char32_t c) {
    static cTexture* letters[kLastGlyphLimit];
    if (c >= kLastGlyphLimit || !GlyphDrawn(c)) return nullptr;
    if (letters[c] == nullptr) letters[c] = GetTexture(GlyphImageName(c));
    return letters[c];
}

}  // namespace

void DrawGlyphText(std::string_view text, float x, float y, float height, float squeeze) {
    const Vec2f size(height * squeeze, height);
    float pen = x;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = NextGlyphCharacter(text, i);
        if (cTexture* letter = Letter(c)) {
            letter->Bind(0);
            // At height 40 and squeeze 1 the quad's centre lies 15 right of the pen, its left edge
            // 5 left of it.
            DrawQuad(Vec2f(pen + (0.5f - kGlyphPen) * size.x, y), size);
        }
        // GlyphTextWidth leaves squeeze out: the pen's whole way is its result times squeeze.
        pen += GlyphAdvance(c) * size.x;
    }
}

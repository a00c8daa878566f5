#include "render/glyph_text.h"

#include <string>

#include "render/draw.h"
#include "render/image_names.h"
#include "render/texture.h"

namespace {

cTexture* Glyph(char c) {
    // The names are made once; the cache finds each image after its first use.
    static std::string names[0x7f];
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f) return nullptr;
    if (names[u].empty()) names[u] = GlyphImageName(c);
    return GetTexture(names[u]);
}

}  // namespace

void DrawGlyphText(std::string_view text, float x, float y, float height) {
    const Vec2f size(height * kGlyphAspect, height);
    const float advance = height * kGlyphAdvance;
    for (std::size_t i = 0; i < text.size(); ++i) {
        cTexture* letter = Glyph(text[i]);
        if (letter == nullptr) continue;
        letter->Bind(0);
        DrawQuad(Vec2f(x + advance * static_cast<float>(i) + size.x / 2, y), size);
    }
}

float GlyphTextWidth(std::string_view text, float height) {
    return text.empty() ? 0.0f : height * kGlyphAdvance * static_cast<float>(text.size() - 1) + height * kGlyphAspect;
}

// How far the pen moves over each of the game's letters, in line heights, as
// the generator measures them in the font it draws them with (it checks this
// table against its own measures and prints a new one with --letter-advances).
#include <cstdint>

#include "render/glyph_text.h"
#include "render/image_names.h"

namespace {

struct sAdvance {
    char32_t c;
    std::uint16_t thousandths;
};

const sAdvance kAdvances[] = {
#include "render/glyph_advances.inc"
};

// A character with no letter of its own moves the pen as much as a letter does on average.
constexpr float kOtherAdvance = 0.5f;
constexpr char32_t kLimit = kLastGlyphLimit;

struct sTable {
    float advance[kLimit];
    bool drawn[kLimit];
    sTable() {
        for (char32_t c = 0; c < kLimit; ++c) {
            advance[c] = kOtherAdvance;
            drawn[c] = false;
        }
        for (const sAdvance& a : kAdvances) {
            if (a.c >= kLimit) continue;
            advance[a.c] = static_cast<float>(a.thousandths) / 1000.0f;
            drawn[a.c] = a.c != U' ';
        }
    }
};

const sTable& Table() {
    static const sTable table;
    return table;
}

}  // namespace

float GlyphAdvance(char32_t c) { return c < kLimit ? Table().advance[c] : kOtherAdvance; }

bool GlyphDrawn(char32_t c) { return c < kLimit && Table().drawn[c]; }

char32_t NextGlyphCharacter(std::string_view text, std::size_t& i) {
    const unsigned char b = static_cast<unsigned char>(text[i++]);
    if (b < 0x80) return b;
    int more = (b & 0xe0) == 0xc0 ? 1 : (b & 0xf0) == 0xe0 ? 2 : (b & 0xf8) == 0xf0 ? 3 : 0;
    if (more == 0) return 0xfffd;
    char32_t c = b & (0x3f >> more);
    for (; more > 0; --more) {
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xc0) != 0x80) return 0xfffd;
        c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3f);
    }
    return c;
}

float GlyphTextWidth(std::string_view text, float height) {
    float width = 0;
    for (std::size_t i = 0; i < text.size();) width += GlyphAdvance(NextGlyphCharacter(text, i));
    return width * height;
}

/*
 * Turns UTF-8 into code points and back and measures the last character; DecodeUtf8 checks each
 * sequence in full, while LastUtf8Length goes by byte patterns alone.
 */
#include "names/utf8.h"

// On failure out keeps the characters decoded before the bad sequence, so callers must go by the
// result.
bool DecodeUtf8(std::string_view text, std::u32string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        int more = 0;
        // least is the smallest code point a sequence of this length may carry: C0 80 decodes to
        // 0, below 0x80, and is refused as overlong.
        char32_t c = 0, least = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xe0) == 0xc0) {
            c = b & 0x1f, more = 1, least = 0x80;
        } else if ((b & 0xf0) == 0xe0) {
            c = b & 0x0f, more = 2, least = 0x800;
        } else if ((b & 0xf8) == 0xf0) {
            c = b & 0x07, more = 3, least = 0x10000;
        } else {
            return false;
        }
        // Makes sure the continuation bytes exist before they are read: a lone C3 at the end
        // leaves 1 byte with more at 1, and is refused.
        if (text.size() - i <= static_cast<std::size_t>(more) && more > 0) return false;
        for (int k = 1; k <= more; ++k) {
            const unsigned char n = static_cast<unsigned char>(text[i + k]);
            if ((n & 0xc0) != 0x80) return false;
            c = (c << 6) | (n & 0x3f);
        }
        if (c < least || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return false;
        out.push_back(c);
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        // For U+00E9, 0xe9 >> 6 is 3 and gives C3; the low six bits, 0x29, give A9.
        out.push_back(static_cast<char>(0xc0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xe0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    } else {
        out.push_back(static_cast<char>(0xf0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    }
}

std::size_t LastUtf8Length(std::string_view text) {
    std::size_t n = 0;
    // Steps back over continuation bytes to the lead byte, four bytes at most: a final "é" gives
    // 2.
    while (n < text.size() && n < 4) {
        ++n;
        if ((static_cast<unsigned char>(text[text.size() - n]) & 0xc0) != 0x80) break;
    }
    return n;
}

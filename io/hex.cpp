/*
 * Turns bytes into text through digit tables, either as plain hexadecimal or as percent escapes
 * for a URL.
 */
#include "io/hex.h"

std::string Hex(const void* bytes, std::size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    // Unsigned, so that the shift gives an index from 0 to 15: 0x3f becomes "3f".
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    std::string out(size * 2, '0');
    for (std::size_t i = 0; i < size; ++i) {
        out[2 * i] = kDigits[in[i] >> 4];
        out[2 * i + 1] = kDigits[in[i] & 15];
    }
    return out;
}

std::string QueryValue(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Goes byte by byte, so a two-byte UTF-8 letter becomes two escapes.
    for (unsigned char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

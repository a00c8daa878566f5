// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
#pragma once

#include <string>
#include <string_view>

// The code points of text; false if it is not UTF-8.
bool DecodeUtf8(std::string_view text, std::u32string& out);
void AppendUtf8(std::string& out, char32_t c);
// The length of the last character of text (0 for empty text), for erasing one.
std::size_t LastUtf8Length(std::string_view text);

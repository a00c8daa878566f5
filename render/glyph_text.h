// Lines of text in the game's own letters ("Text/XX.png", drawn by the
// generator in the font and glow of the records' words): UTF-8, one quad a
// letter, each letter as wide as the font has it. Names, keys, reasons.
#pragma once

#include <cstddef>
#include <string_view>

// A letter's quad is a square as tall as the line; the pen stands this share
// of it from the quad's left edge.
constexpr float kGlyphPen = 0.125f;

// Letters in a line height units tall, the pen starting at x, the caps
// centred on y; squeeze below 1 narrows every letter and advance.
void DrawGlyphText(std::string_view text, float x, float y, float height, float squeeze = 1);
// How far the pen moves over the text.
float GlyphTextWidth(std::string_view text, float height);

// How far the pen moves over a character, in line heights
// (render/glyph_advances.cpp, the generator's measures).
float GlyphAdvance(char32_t c);
// Whether the character has a letter image; a space has none.
bool GlyphDrawn(char32_t c);
// The next character of UTF-8 text at i, moving i past it; U+FFFD for a broken one.
char32_t NextGlyphCharacter(std::string_view text, std::size_t& i);

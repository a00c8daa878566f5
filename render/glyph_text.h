// Lines of text drawn from the game's letter images ("Text/XX.png"), one
// quad each, every letter the same width: names, keys, reasons.
#pragma once

#include <string_view>

// Letters height units tall, the first one's left edge at x, centred on y.
void DrawGlyphText(std::string_view text, float x, float y, float height);
// How wide the line is drawn.
float GlyphTextWidth(std::string_view text, float height);

// A letter's quad is half as wide as tall; letters stand this share of the
// height apart.
constexpr float kGlyphAspect = 0.5f, kGlyphAdvance = 0.46f;

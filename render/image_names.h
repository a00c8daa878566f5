// The images the game draws by fixed names, under data/ (the sprites are named
// by the definition files instead). tools/assetgen makes every one of them and
// fails when one is missing; the content tests find each in the game's folder.
#pragma once

#include <string>
#include <vector>

// Every fixed name, the patterns below spelled out.
const std::vector<std::string>& FixedImageNames();

// "0-9/<c>.png": a digit, or "-".
std::string DigitImageName(char c);
// "Text Level<level>.png", 1 to kLevelCaptionCount.
constexpr int kLevelCaptionCount = 5;
std::string LevelCaptionImageName(int level);
// "Text/<code in hex>.png" (two digits, four past U+00FF): one printable
// character ('!' to '~') of what the world board says, or a letter a name may
// hold (NameCharacter); a space is drawn as nothing.
constexpr char kFirstGlyph = 0x21, kLastGlyph = 0x7e;
// Past every letter of a name.
constexpr char32_t kLastGlyphLimit = 0x800;
std::string GlyphImageName(char32_t c);
// Every character drawn from a Text/ image, in order.
const std::vector<char32_t>& GlyphCharacters();

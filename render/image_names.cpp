/*
 * Builds the file names of the pictures drawn by fixed name, and the full list of them. Three
 * small functions each turn one value into a name, and FixedImageNames calls them for the levels,
 * digits and glyphs after its written-out names, so a changed pattern changes the list with it.
 * GlyphCharacters supplies the characters for the Text/ names. Both lists are built on the first
 * call, kept in a static and handed out by reference.
 */
#include "render/image_names.h"

#include <cstdio>

#include "names/name_rule.h"

std::string DigitImageName(char c) { return std::string("0-9/") + c + ".png"; }

std::string LevelCaptionImageName(int level) { return "Text Level" + std::to_string(level) + ".png"; }

// At least two hex digits below 0x100, four from there on: 'A' gives Text/41.png, U+0416 gives
// Text/0416.png. The 16 bytes hold up to six digits with the closing zero.
std::string GlyphImageName(char32_t c) {
    char name[16];
    std::snprintf(name, sizeof name, c < 0x100 ? "Text/%02X.png" : "Text/%04X.png", static_cast<unsigned>(c));
    return name;
}

const std::vector<char32_t>& GlyphCharacters() {
    static const std::vector<char32_t> all = [] {
        std::vector<char32_t> glyphs;
        for (char c = kFirstGlyph; c <= kLastGlyph; ++c) glyphs.push_back(static_cast<unsigned char>(c));
        // Starts past ASCII, whose printable part is already in, so no character is listed twice.
        for (char32_t c = 0x80; c < kLastGlyphLimit; ++c)
            if (NameCharacter(c)) glyphs.push_back(c);
        return glyphs;
    }();
    return all;
}

const std::vector<std::string>& FixedImageNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all = {
            // The play: backdrop, splash, the spawns' glow, the paused panels, captions, the HUD.
            "Backdrop.png", "splash.png", "AimCircle.png", "Paused.png", "Paused back.png",
            "splash keys.png", "Text TutorialWASD keys.png", "Paused keys.png", "Paused back keys.png", "Label settings.png", "Text TutorialWASD.png",
            "Text TutorialDrag.png", "Text TutorialBullets.png", "Text end.png", "0-9/Percent.png",
            // The results, the volume.
            "Label best.png", "Label total.png", "Label rank.png", "Label not ranked.png", "Label volume.png",
            "Label muted.png",
            // The records, the marks over a watched game, the world view's tabs.
            "Label records.png", "Label replay.png", "Label demo.png", "Label last game.png", "Head rank.png",
            "Head total.png", "Head cleared.png", "Head level.png", "Head time.png", "Head date.png",
            "Reason missing.png", "Reason damaged.png", "Reason version.png", "Reason levels.png",
            "Records hint.png", "Records panel.png", "Records row.png", "Marker.png", "Tab records.png",
            "Tab world.png"};
        for (int level = 1; level <= kLevelCaptionCount; ++level) all.push_back(LevelCaptionImageName(level));
        for (char d = '0'; d <= '9'; ++d) all.push_back(DigitImageName(d));
        all.push_back(DigitImageName('-'));
        for (char32_t c : GlyphCharacters()) all.push_back(GlyphImageName(c));
        return all;
    }();
    return names;
}

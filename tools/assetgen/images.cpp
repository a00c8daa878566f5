// Every image file of the game, by name: what each is drawn with is in the
// sprites, screens and captions beside this file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "names/utf8.h"
#include "render/glyph_text.h"
#include "render/image_names.h"
#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/images.h"

using namespace paint;

namespace {

// The characters of GlyphCharacters() as UTF-8 strings, one for each and in the same order, so
// that index i means the same letter here, there, and in the scales and advances of a LetterFit
// made from this list. Built on the first call and kept; callers share the one vector.
const std::vector<std::string>& GlyphTexts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> all;
        for (char32_t c : GlyphCharacters()) {
            std::string text;
            AppendUtf8(text, c);
            all.push_back(text);
        }
        return all;
    }();
    return texts;
}

// Thousandths of a cell, as the table keeps them.
int Thousandths(double advance) { return static_cast<int>(std::lround(advance * 1000)); }

// Compares the advances just fitted with those GlyphAdvance gives the game, both rounded to
// thousandths first. A difference of one is let through as rounding: 0.6004 and 0.6012 become 600
// and 601 and pass, while 0.6004 and 0.6016 become 600 and 602 and fail. However many letters
// differ, the message is printed once.
bool LetterAdvancesHold(const LetterFit& fit) {
    bool hold = std::abs(Thousandths(fit.space) - Thousandths(GlyphAdvance(U' ') )) <= 1;
    for (std::size_t i = 0; i < GlyphCharacters().size(); ++i)
        hold = hold && std::abs(Thousandths(fit.advances[i]) - Thousandths(GlyphAdvance(GlyphCharacters()[i]))) <= 1;
    if (!hold)
        std::printf("assetgen: the letters' advances are not those of render/glyph_advances.inc: "
                    "assetgen --letter-advances render/glyph_advances.inc writes them\n");
    return hold;
}

}  // namespace

// Fits the same texts as GenerateImages does, so the table written here holds the advances of the
// letters drawn there. An existing file is overwritten. The result is 0 or 1 because main returns
// it as the exit status.
int WriteLetterAdvances(const std::string& path) {
    const LetterFit fit = FitLetters(GlyphTexts());
    FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) return 1;
    std::fprintf(out, "// Written by assetgen --letter-advances: {character, thousandths of the line's height}.\n");
    // The space has a field of its own in LetterFit, outside the advances vector, so its row is
    // written apart from the loop.
    std::fprintf(out, "{0x20, %d},\n", Thousandths(fit.space));
    for (std::size_t i = 0; i < GlyphCharacters().size(); ++i)
        std::fprintf(out, "{0x%X, %d},\n", static_cast<unsigned>(GlyphCharacters()[i]), Thousandths(fit.advances[i]));
    // Buffered text may reach the disk only on closing, so a failed close counts as a failure too.
    return std::fclose(out) == 0 ? 0 : 1;
}

// Returns the number of failures, which main adds to those of the icons and sounds. An image that
// can't be written is counted and the rest are still made; only a folder that can't be created
// ends the work early.
int GenerateImages(const std::string& dataDir) {
    int failures = 0;
    std::set<std::string> made;
    auto save = [&](const Canvas& cv, const std::string& name) {
        // Noted before the write is tried, so a failed write is counted once and not again as a
        // missing image in the check at the end.
        made.insert(name);
        std::string path = dataDir + "/" + name;
        if (!WritePng(cv.surface, path)) {
            std::printf("assetgen: cannot write %s\n", path.c_str());
            ++failures;
        }
    };
    if (!MakeDirs(dataDir + "/0-9")) {
        std::printf("assetgen: cannot create %s/0-9\n", dataDir.c_str());
        return 1;
    }

    // The sprites are made first and kept, because the splash screen and two of the tutorial
    // captions are given them to draw from.
    Sprites s;
    s.ship = MakeShip();
    s.aim = MakeAim();
    s.marker = MakeMarker();
    s.missile = MakeMissile();
    s.shield = MakeShieldDot(kMint, 0.65);
    // Index i follows kKinds in all three arrays: blue, amber, pink.
    for (int i = 0; i < 3; ++i) {
        s.enemies[i] = MakeEnemy(kKinds[i]);
        s.dangers[i] = MakeDangerDot(kKinds[i]);
        s.spawns[i] = MakeSpawn(kKinds[i].colour, kKinds[i].shape, 1.0);
    }
    s.plainSpawn = MakeSpawn(kGrey, Shape::Circle, 0.55);

    save(*s.ship, "Ship.png");
    save(*s.aim, "Aim.png");
    save(*s.marker, "Marker.png");
    save(*s.missile, "Missile.png");
    save(*s.shield, "ShieldDot.png");
    save(*MakeShieldDot(Mix(kMint, kWhite, 0.6), 1.0), "ShieldDotBright.png");
    // The kind's name becomes part of the file name, as in EnemyBlue.png, so renaming a kind in
    // kKinds renames three files.
    for (int i = 0; i < 3; ++i) {
        save(*s.enemies[i], std::string("Enemy") + kKinds[i].name + ".png");
        save(*s.dangers[i], std::string("Danger") + kKinds[i].name + ".png");
        save(*s.spawns[i], std::string("Spawn") + kKinds[i].name + ".png");
    }
    save(*s.plainSpawn, "Spawn.png");
    save(*MakeAimCircle(), "AimCircle.png");

    save(*MakeBackdrop(), "Backdrop.png");
    save(*MakeSplash(s), "splash.png");
    // The words for Esc are part of the picture, so each wording needs its own file.
    save(*MakePausedPanel("Esc quits"), "Paused.png");
    save(*MakePausedPanel("Esc goes back"), "Paused back.png");  // watching from the records
    save(*MakeSplash(s, true), "splash keys.png");
    save(*MakePausedPanel("Esc quits", true), "Paused keys.png");
    save(*MakePausedPanel("Esc goes back", true), "Paused back keys.png");

    save(*MakeTutorialWasd(), "Text TutorialWASD.png");
    save(*MakeTutorialWasd(true), "Text TutorialWASD keys.png");
    save(*MakeTutorialDrag(s), "Text TutorialDrag.png");
    save(*MakeTutorialBullets(s), "Text TutorialBullets.png");
    for (int level = 1; level <= kLevelCaptionCount; ++level)
        save(*MakeLevelCaption(level), LevelCaptionImageName(level));
    save(*MakeEndCaption(), "Text end.png");

    save(*MakeLabel("best", 512, Align::Right, kGold), "Label best.png");
    save(*MakeLabel("total", 512, Align::Right, kCyan), "Label total.png");
    save(*MakeLabel("rank", 512, Align::Right, kGold), "Label rank.png");
    save(*MakeLabel("not in the top ten", 1024, Align::Centre, kCyan), "Label not ranked.png");
    save(*MakeLabel("volume", 512, Align::Right, kMint), "Label volume.png");
    save(*MakeLabel("muted", 512, Align::Right, kMint), "Label muted.png");

    // The records: the splash screen's label, the view, the marks over a watched game.
    save(*MakeLabel("Records", 512, Align::Centre, kGold), "Label records.png");
    save(*MakeLabel("Settings", 512, Align::Centre, kGold), "Label settings.png");
    save(*MakeLabel("Replay", 512, Align::Centre, kMint), "Label replay.png");
    save(*MakeLabel("Demo", 512, Align::Centre, kMint), "Label demo.png");
    save(*MakeLabel("last game", 512, Align::Centre, kGold), "Label last game.png");
    // First the word drawn, then the word in the file name. They differ once: the heading
    // "seconds" is saved as "Head time.png".
    const char* const heads[][2] = {{"rank", "rank"}, {"total", "total"}, {"cleared", "cleared"},
                                    {"level", "level"}, {"seconds", "time"}, {"date", "date"}};
    for (const auto& head : heads) save(*MakeLabel(head[0], 512, Align::Centre, kCyan), std::string("Head ") + head[1] + ".png");
    save(*MakeLabel("no replay was kept of this game", 1024, Align::Centre, kGold), "Reason missing.png");
    save(*MakeLabel("its replay is damaged", 1024, Align::Centre, kGold), "Reason damaged.png");
    save(*MakeLabel("recorded by another version", 1024, Align::Centre, kGold), "Reason version.png");
    save(*MakeLabel("recorded with other level files", 1024, Align::Centre, kGold), "Reason levels.png");
    save(*MakeLabel("Up, Down: choose    Enter: watch    Right: world    Esc: back", 2048, Align::Centre, kCyan),
         "Records hint.png");
    save(*MakeRecordsPanel(), "Records panel.png");
    save(*MakeRecordsRow(), "Records row.png");

    // All ten digits share the tightest squeeze any of them needs, so they look alike side by
    // side. Starting from 1.0 means they are never stretched: scales of 1.2 and 0.9 would give 0.9
    // for all. The minus sign takes the same scale; the percent sign is fitted alone, to a width
    // of 50.
    double digitScale = 1.0;
    for (char d = '0'; d <= '9'; ++d) digitScale = std::min(digitScale, FitScale(std::string(1, d), 44));
    for (char d = '0'; d <= '9'; ++d) save(*MakeGlyph(std::string(1, d), digitScale), DigitImageName(d));
    save(*MakeGlyph("-", digitScale), DigitImageName('-'));
    save(*MakeGlyph("%", FitScale("%", 50)), "0-9/Percent.png");

    // The world view: its tabs, and every printable character for what the
    // board says (names, reasons), one image each, named by its code in hex.
    save(*MakeLabel("Your best", 512, Align::Centre, kGold), "Tab records.png");
    save(*MakeLabel("World", 512, Align::Centre, kGold), "Tab world.png");
    if (!MakeDirs(dataDir + "/Text")) {
        std::printf("assetgen: cannot create %s/Text\n", dataDir.c_str());
        // Adds this failure to those already counted; the letters and both checks below are
        // skipped.
        return failures + 1;
    }
    // Names' letters too, accents and all, in one size that leaves room
    // above and below for the tallest; a letter too wide for its cell is
    // squeezed on its own. The game moves its pen by the advances in
    // render/glyph_advances.inc: they must be these.
    const LetterFit fit = FitLetters(GlyphTexts());
    for (std::size_t i = 0; i < GlyphCharacters().size(); ++i)
        save(*MakeLetter(GlyphTexts()[i], fit, fit.scales[i]), GlyphImageName(GlyphCharacters()[i]));
    // The letters are already written by now, but a table that disagrees still counts as one
    // failure, which makes the program exit with an error.
    if (!LetterAdvancesHold(fit)) ++failures;

    // Names must match exactly, folder and capitals included. The check runs one way: an image
    // made here but absent from the list raises no message.
    for (const std::string& name : FixedImageNames()) {
        if (made.count(name) == 0) {
            std::printf("assetgen: the game draws %s, which nothing here makes\n", name.c_str());
            ++failures;
        }
    }
    return failures;
}

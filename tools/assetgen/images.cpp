// Every image file of the game, by name: what each is drawn with is in the
// sprites, screens and captions beside this file.
#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "names/utf8.h"
#include "render/image_names.h"
#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/images.h"

using namespace paint;

int GenerateImages(const std::string& dataDir) {
    int failures = 0;
    std::set<std::string> made;
    auto save = [&](const Canvas& cv, const std::string& name) {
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

    Sprites s;
    s.ship = MakeShip();
    s.aim = MakeAim();
    s.marker = MakeMarker();
    s.missile = MakeMissile();
    s.shield = MakeShieldDot(kMint, 0.65);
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
    for (int i = 0; i < 3; ++i) {
        save(*s.enemies[i], std::string("Enemy") + kKinds[i].name + ".png");
        save(*s.dangers[i], std::string("Danger") + kKinds[i].name + ".png");
        save(*s.spawns[i], std::string("Spawn") + kKinds[i].name + ".png");
    }
    save(*s.plainSpawn, "Spawn.png");
    save(*MakeAimCircle(), "AimCircle.png");

    save(*MakeBackdrop(), "Backdrop.png");
    save(*MakeSplash(s), "splash.png");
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
        return failures + 1;
    }
    // Names' letters too, accents and all: one size that leaves room above
    // and below for the tallest; ASCII's squeeze for all, a wider letter
    // squeezed more on its own.
    std::vector<std::string> texts;
    for (char32_t c : GlyphCharacters()) {
        std::string text;
        AppendUtf8(text, c);
        texts.push_back(text);
    }
    const double textSize = FitHeight(texts, 7), widthAtDigits = 56 * 124 / textSize;
    double textScale = 1.0;
    for (char c = kFirstGlyph; c <= kLastGlyph; ++c)
        textScale = std::min(textScale, FitScale(std::string(1, c), widthAtDigits));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const double scale = std::min(textScale, FitScale(texts[i], widthAtDigits));
        save(*MakeGlyph(texts[i], scale, textSize), GlyphImageName(GlyphCharacters()[i]));
    }

    for (const std::string& name : FixedImageNames()) {
        if (made.count(name) == 0) {
            std::printf("assetgen: the game draws %s, which nothing here makes\n", name.c_str());
            ++failures;
        }
    }
    return failures;
}

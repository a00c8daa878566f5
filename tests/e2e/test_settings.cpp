// The settings in the game, end to end: keys bound in settings.txt fly the
// ship and are named on the splash screen, and the game played with them
// plays back the same with the default keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

#include "render/glyph_text.h"
#include "saves/replay_file.h"
#include "tests/support/fifo_lines.h"
#include "tests/support/files.h"
#include "tests/support/game_process.h"
#include "tests/support/play_checks.h"
#include "tests/support/sound_analysis.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

void WriteSettings(const std::string& dir, const std::string& lines) {
    fs::create_directories(dir + "/xdg-config/glowchain");
    WriteFile(dir + "/xdg-config/glowchain/settings.txt", "glowchain settings 1\n" + lines);
}

// The letter of the game's own text at the index'th place of line, drawn
// with the pen starting at playfield x, centred on y (a 1024 by 768 window).
std::vector<CaptionPixel> LetterAt(const std::string& line, int index, float x, float y, float height) {
    const float left = x + GlyphTextWidth(line.substr(0, index), height) - kGlyphPen * height;
    char name[16];
    std::snprintf(name, sizeof name, "Text/%02X.png", static_cast<unsigned char>(line[index]));
    return ImagePixels(std::string(GLOWCHAIN_GAME_DIR) + "/data/" + name, static_cast<int>(std::lround(left)),
                       static_cast<int>(768 - y - height / 2), static_cast<int>(height), static_cast<int>(height), 200, 1);
}

// Frames of a replay in which held() is true, in runs: {first frame, length}.
std::vector<std::pair<int, int>> HeldRuns(const std::string& bytes, bool (*held)(const sReplayFrame&)) {
    std::vector<std::pair<int, int>> runs;
    sReplay replay;
    std::string why;
    if (DecodeReplay(bytes, replay, why) != eReplayRead::kOk) return runs;
    cReplayFrameReader reader(replay.frames);
    sReplayFrame frame;
    bool before = false;
    for (int i = 0; reader.Next(frame); ++i) {
        const bool now = held(frame);
        if (now && !before) runs.push_back({i, 0});
        if (now) ++runs.back().second;
        before = now;
    }
    return runs;
}

TEST(Settings, BoundKeysFlyAreNamedAndPlayBackWithTheDefaults) {
    const std::string dir = MakeGameDir(true);
    WriteSettings(dir, "bind up Up\nbind chain Space\n");
    GameProcess game(dir, PlayerFolders(dir));
    ASSERT_NE(game.WaitForWindow(30s), "") << game.Output();
    std::this_thread::sleep_for(1500ms);

    // The how-to's first line names Up, where the default picture has W.
    const Image splash = game.Screenshot();
    const float flyX = 242, flyY = 768 - 358, flyHeight = 24;
    EXPECT_GT(ShareShown(splash, LetterAt("Up", 0, flyX, flyY, flyHeight)), 0.8);
    EXPECT_GT(ShareShown(splash, LetterAt("Up", 1, flyX, flyY, flyHeight)), 0.8);
    EXPECT_LT(ShareShown(splash, LetterAt("W", 0, flyX, flyY, flyHeight)), 0.6);

    game.MouseMove(900, 700);
    game.Click();
    std::this_thread::sleep_for(500ms);
    // The ship starts at (500, 500), window row 268; Up flies it above row 180.
    auto above = [](const Image& shot) { return ShipPixels(shot, 420, 10, 580, 180); };
    const Image before = game.Screenshot();
    // Up is held until the ship shows up there, however few frames a loaded
    // machine gives the game, and 3 s at most, so that the first hint still shows.
    Image after;
    HoldUntilShown(
        game, [&] { game.KeyDown("Up"); }, [&] { game.KeyUp("Up"); },
        [&](const Image& shot) {
            after = shot;
            return above(shot) - above(before) > 150;
        },
        3s);
    EXPECT_GT(above(after) - above(before), 150) << "Up should fly the ship up";
    // The first hint's top cap names Up too (centred at playfield (512, 546)).
    const float capHeight = 36, capLeft = 512 - GlyphTextWidth("Up", capHeight) / 2;
    EXPECT_GT(ShareShown(after, LetterAt("Up", 0, capLeft, 546, capHeight)), 0.8);
    EXPECT_GT(ShareShown(after, LetterAt("Up", 1, capLeft, 546, capHeight)), 0.8);
    game.HoldKey("w", 900ms);

    // Space holds the chain over enemies, its release launches: until a hit.
    const auto until = std::chrono::steady_clock::now() + 60s;
    bool hit = false;
    while (!hit && std::chrono::steady_clock::now() < until) {
        for (int row = 0; row < 8 && !hit; ++row) {
            game.MouseMove(row % 2 ? 1000 : 24, 40 + row * 96);
            game.KeyDown("space");
            for (int col = 0; col <= 10; ++col) game.MouseMove(row % 2 ? 1000 - col * 96 : 24 + col * 96, 40 + row * 96);
            game.KeyUp("space");
            hit = game.WaitForOutput("enemy colliding with outsent projectile", 1500ms);
        }
    }
    EXPECT_TRUE(hit) << game.Output();
    QuitGame(game);

    // The game's own frames: up held once, in Up's frames; W held no action.
    const std::string replay = ReadWholeFile(dir + "/xdg-data/glowchain/replays/last");
    const auto up = HeldRuns(replay, [](const sReplayFrame& f) { return (f.keys & kReplayKeyW) != 0; });
    ASSERT_EQ(up.size(), 1u) << "Up once, W never";
    EXPECT_GT(up[0].second, 3);
    const auto chain = HeldRuns(replay, [](const sReplayFrame& f) { return f.padChain; });
    ASSERT_GE(chain.size(), 1u) << "Space holds the chain";
    EXPECT_GT(chain[0].first, up[0].first + up[0].second);
    EXPECT_TRUE(HeldRuns(replay, [](const sReplayFrame& f) { return f.button; }).size() == 1u)
        << "only the click that started the game";

    // Checked by a game with the default keys, it plays the same to its total.
    const std::string played = game.Output().substr(game.Output().rfind("result: "));
    const std::string total = played.substr(0, played.find(" rank"));
    EXPECT_EQ(total.find(" total 0"), std::string::npos) << total;
    GameProcess check(dir, {}, {GLOWCHAIN_BINARY, "--replay", dir + "/xdg-data/glowchain/replays/last", "--check"});
    EXPECT_EQ(check.WaitExit(120s), 0) << check.Output();
    EXPECT_NE(check.Output().find(total), std::string::npos) << total << "\n" << check.Output();
}

// A virtual SDL 2 controller inside the game (tests/support/virtual_pad.c),
// driven through its FIFO; SDL 2's button numbers.
enum { kPadA = 0, kPadB = 1, kPadX = 2, kPadLeftShoulder = 9, kPadDpadDown = 12 };
class VirtualPad {
public:
    explicit VirtualPad(const std::string& dir) : lines_(dir, "pad") {}
    std::vector<std::string> Env() const {
        return {"LD_PRELOAD=" GLOWCHAIN_VIRTUAL_PAD, "VIRTUAL_PAD_FIFO=" + lines_.fifo(),
                "VIRTUAL_PAD_DONE=" + lines_.done()};
    }
    // Down for a whole frame of the game's, then up for one: the pad is read
    // once a frame, and a loaded machine's frame can outlast any fixed press.
    void Press(int button) {
        lines_.Send("button " + std::to_string(button) + " 1");
        lines_.Send("frames 2", 60s);
        lines_.Send("button " + std::to_string(button) + " 0");
        lines_.Send("frames 2", 60s);
    }

private:
    FifoLines lines_;
};

// Waits until the settings file holds line (a change is saved at once).
bool SettingsHold(const std::string& dir, const std::string& line) {
    const std::string path = dir + "/xdg-config/glowchain/settings.txt";
    for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
        if (ReadWholeFile(path).find(line + "\n") != std::string::npos) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

// The screen from the splash screen: keys rebound with the keyboard (a key
// another action holds refused in words), a pad button with the pad, left with
// Escape without quitting, opened again with a click on its label; then the
// game flies with the new key.
TEST(Settings, TheScreenRebindsKeysByKeyboardAndButtonsByPad) {
    const std::string dir = MakeGameDir(true);
    VirtualPad pad(dir);
    std::vector<std::string> env = pad.Env();
    for (const std::string& folder : PlayerFolders(dir)) env.push_back(folder);
    GameProcess game(dir, env);
    ASSERT_NE(game.WaitForWindow(30s), "") << game.Output();
    std::this_thread::sleep_for(1500ms);

    game.TapKey("o", 30ms);
    std::this_thread::sleep_for(400ms);
    for (int i = 0; i < 3; ++i) game.TapKey("Down", 30ms);  // Fly right
    game.TapKey("Return", 30ms);
    game.TapKey("w", 30ms);
    EXPECT_TRUE(game.WaitForOutput("settings: W is taken by Fly up\n", 5s)) << game.Output();
    game.TapKey("Return", 30ms);
    game.TapKey("l", 30ms);
    EXPECT_TRUE(SettingsHold(dir, "bind right L")) << ReadWholeFile(dir + "/xdg-config/glowchain/settings.txt");

    // The pad: down to its chain's row (the 15th), A, then the button.
    for (int i = 0; i < 11; ++i) pad.Press(kPadDpadDown);
    pad.Press(kPadA);
    pad.Press(kPadA);
    EXPECT_TRUE(game.WaitForOutput("settings: A is taken by Pad start\n", 5s)) << game.Output();
    pad.Press(kPadA);
    pad.Press(kPadLeftShoulder);
    EXPECT_TRUE(SettingsHold(dir, "pad chain LeftShoulder"));

    // Escape goes back to the splash screen and quits nothing; the label's
    // click opens the screen again, the pad's B leaves it.
    // Each picture is looked for until it shows: a loaded machine may be a
    // while at drawing it.
    const Image settingsScreen = game.Screenshot();
    game.TapKey("Escape", 30ms);
    Image splash;
    EXPECT_TRUE(HoldUntilShown(
        game, [] {}, [] {},
        [&](const Image& shot) {
            splash = shot;
            return MeanDifference(settingsScreen, shot, 0, 100, 1024, 700) > 10.0;
        },
        30s))
        << "Escape should leave the screen";
    ASSERT_TRUE(game.Running()) << game.Output();
    splash = game.Screenshot();
    game.MouseMove(924, 746);
    game.Click();
    EXPECT_TRUE(HoldUntilShown(
        game, [] {}, [] {},
        [&](const Image& shot) { return MeanDifference(splash, shot, 0, 100, 1024, 700) > 10.0; }, 30s))
        << "the click should open the screen";
    pad.Press(kPadB);
    EXPECT_TRUE(HoldUntilShown(
        game, [] {}, [] {},
        [&](const Image& shot) { return MeanDifference(splash, shot, 0, 100, 1024, 700) < 3.0; }, 30s))
        << "B should leave it";

    // L flies the ship right now, D does not.
    game.MouseMove(900, 700);
    game.Click();
    std::this_thread::sleep_for(300ms);
    const Image before = game.Screenshot();
    // Held until the ship shows there: the game moves by its own clock in the
    // frames it gets.
    EXPECT_TRUE(HoldUntilShown(
        game, [&] { game.KeyDown("l"); }, [&] { game.KeyUp("l"); },
        [&](const Image& shot) {
            return ShipPixels(shot, 660, 240, 1024, 296) - ShipPixels(before, 660, 240, 1024, 296) > 150;
        },
        10s))
        << "L should fly the ship right";
    game.HoldKey("d", 300ms);
    QuitGame(game);
    const std::string replay = ReadWholeFile(dir + "/xdg-data/glowchain/replays/last");
    EXPECT_EQ(HeldRuns(replay, [](const sReplayFrame& f) { return (f.keys & kReplayKeyD) != 0; }).size(), 1u)
        << "right held once: L, not D";
}

// A level list whose first level is cleared by the first hit.
void OneHitLevel(const std::string& dir) {
    WriteFile(dir + "/whois.vimt",
              "Number of levels:2\nLevel 1 folder:level1/:\nLevel 1 goal score:1\nLevel 2 folder:level2/:\n"
              "Level 2 goal score:100000\n");
}

// A picture written by tests/support/frame_shots.c (rows bottom first).
Image ReadShot(const std::string& path) {
    Image image;
    const std::string bytes = ReadWholeFile(path);
    int w = 0, h = 0, used = 0;
    // The one line end after 255 ends the head: the pixels may begin with more white space.
    if (std::sscanf(bytes.c_str(), "P6\n%d %d\n255%n", &w, &h, &used) != 2 || used == 0) return image;
    ++used;
    if (bytes.size() != static_cast<std::size_t>(used) + static_cast<std::size_t>(w) * h * 3) return image;
    image.width = w;
    image.height = h;
    image.rgb.assign(bytes.begin() + used, bytes.end());
    return image;
}

// Sweeps until the first hit, which clears the level, and takes pictures of
// the frames the game shows from the one after its hit line on, each as it
// swaps it in (so that a slow machine's frames are all there and none comes
// late): the HUD's level number, which the clear's shake moves with the arena
// (window rows 76 to 140 at rest). How many of them show it elsewhere than
// the one before.
int HudMovesInTheClear(const std::string& settings) {
    constexpr int kFrames = 40;
    const std::string dir = MakeGameDir(true);
    OneHitLevel(dir);
    WriteSettings(dir, settings);
    FifoLines shots(dir, "shots");
    std::vector<std::string> env = PlayerFolders(dir);
    for (const std::string& e : std::vector<std::string>(
             {std::string("LD_PRELOAD=" GLOWCHAIN_FRAME_SHOTS), "FRAME_SHOTS_FIFO=" + shots.fifo(),
              "FRAME_SHOTS_DONE=" + shots.done(), "FRAME_SHOTS_DIR=" + dir, std::string("FRAME_SHOTS_WINDOW_HEIGHT=768"),
              std::string("FRAME_SHOTS_AFTER=enemy colliding with outsent projectile")}))
        env.push_back(e);
    GameProcess game(dir, env);
    EXPECT_NE(game.WaitForWindow(30s), "") << game.Output();
    std::this_thread::sleep_for(800ms);
    shots.Send("take " + std::to_string(kFrames) + " 0 40 160 140");
    game.MouseMove(512, 384);
    game.Click();
    // The aim stays below the pictures' rows (window rows 40 to 180): its cross
    // drawn over the number in some frames and not in others would read as a move.
    EXPECT_TRUE(SweepUntil(game, "enemy colliding with outsent projectile", 0ms, 2)) << game.Output();
    game.MouseUp();
    const std::string last = dir + "/" + std::to_string(kFrames - 1) + ".ppm";
    for (auto end = std::chrono::steady_clock::now() + 180s;
         !fs::exists(last) && std::chrono::steady_clock::now() < end && game.Running();)
        std::this_thread::sleep_for(50ms);
    QuitGame(game);
    std::vector<Image> frames;
    for (int i = 0; i < kFrames; ++i) {
        frames.push_back(ReadShot(dir + "/" + std::to_string(i) + ".ppm"));
        EXPECT_EQ(frames.back().width, 160) << i << "\n" << game.Output();
        if (frames.back().width != 160) return -1;
    }
    // At rest the number is the level's, 1 and then 2 in its place: a frame
    // far from both the first and the last picture has it thrown elsewhere.
    // However long a loaded machine's frames, the clear's first is shaken.
    int thrown = 0;
    double most = 0;
    for (const Image& frame : frames) {
        const double away = std::min(MeanDifference(frame, frames.front(), 30, 20, 100, 116),
                                     MeanDifference(frame, frames.back(), 30, 20, 100, 116));
        most = std::max(most, away);
        thrown += away > 12.0;
    }
    std::cout << (settings.empty() ? "full" : settings.substr(0, settings.size() - 1)) << ": " << thrown << " of "
              << kFrames << " frames thrown, the farthest by " << most << std::endl;
    return thrown;
}

// The level's clear shakes the view; with motion reduced it stays put (the
// number turns from 1 to 2 in its place; a shield dot flying out over it
// changes it far less than the shake throws it).
// A game without the setting shows first that the pictures catch the shake.
TEST(Settings, ReducedMotionHoldsTheViewStillThroughALevelClear) {
    ASSERT_GE(HudMovesInTheClear(""), 1) << "the clear should shake the view";
    const int still = HudMovesInTheClear("motion reduced\n");
    EXPECT_EQ(still, 0) << "motion reduced: the HUD should stay put";
}

// A 2:1 window keeps the playfield 4:3 between black bars, and the pointer
// finds what is drawn there.
TEST(Settings, AKeptShapeHasBarsInAWideWindow) {
    const std::string dir = MakeGameDir(true);
    WriteFile(dir + "/resolution.vimt", "Fullscreen (true or false):false:\nWindow width:1200\nWindow height:600\n");
    WriteSettings(dir, "shape keep\n");
    GameProcess game(dir, PlayerFolders(dir));
    ASSERT_NE(game.WaitForWindow(30s), "") << game.Output();
    EXPECT_TRUE(WaitForSplash(game));
    const Image splash = game.Screenshot();
    ASSERT_EQ(splash.width, 1200);
    ASSERT_EQ(splash.height, 600);
    // 800 by 600 in the middle: bars of 200 each side.
    EXPECT_LT(LitShare(splash, 0, 0, 198, 600), 0.001);
    EXPECT_LT(LitShare(splash, 1002, 0, 1200, 600), 0.001);
    EXPECT_GT(LitShare(splash, 200, 0, 1000, 600), 0.3);
    // The records' label at playfield (120, 736): a click there opens them.
    game.MouseMove(200 + 120 * 800 / 1024, (768 - 736) * 600 / 768);
    game.Click();
    // Looked for until drawn: a loaded machine may be a while at it.
    EXPECT_TRUE(HoldUntilShown(
        game, [] {}, [] {},
        [&](const Image& shot) { return MeanDifference(splash, shot, 200, 100, 1000, 500) > 10.0; }, 30s))
        << "the records should open";
    game.TapKey("Escape", 30ms);
    std::this_thread::sleep_for(300ms);
    QuitGame(game);
}

// Music at 0: the splash screen is silent, and a chain's note is still heard.
TEST(Settings, MusicAtZeroLeavesTheEffects) {
    const std::string dir = MakeGameDir(true);
    WriteSettings(dir, "music 0\n");
    const std::string raw = dir + "/out.raw";
    std::vector<std::string> env = PlayerFolders(dir);
    env.push_back("SDL_AUDIODRIVER=disk");
    env.push_back("SDL_DISKAUDIOFILE=" + raw);
    GameProcess game(dir, env);
    ASSERT_NE(game.WaitForWindow(30s), "") << game.Output();
    std::this_thread::sleep_for(2000ms);
    // The disk driver writes in real time: the file's length marks the click.
    const std::size_t restBytes = fs::file_size(raw);
    game.MouseMove(512, 384);
    game.Click();
    ASSERT_TRUE(SweepUntil(game, "collision", 1000ms)) << "no enemy was taken in a minute of sweeping";
    std::this_thread::sleep_for(500ms);
    QuitGame(game);

    std::vector<int16_t> pcm = ReadRawStereo(raw);
    const std::size_t restFrames = std::min(pcm.size(), restBytes / 2) / 2;
    ASSERT_GT(restFrames, 44100u) << "a second of the splash screen";
    EXPECT_LT(MeasureLevels(pcm.data(), restFrames, 2, 32768.0).peak, -80.0) << "no music on the splash screen";
    const std::size_t frames = pcm.size() / 2;
    ASSERT_GT(frames, restFrames);
    EXPECT_GT(MeasureLevels(pcm.data() + restFrames * 2, frames - restFrames, 2, 32768.0).peak, -30.0)
        << "the chain's notes should be heard";
}

// Flashes counted in whole games of the bot, each frame drawn read back
// (autoplay --flashes): the level clears' shake flashes the arena five times a
// second; with flashes reduced it swings slower and flashes at most three
// times, and with the shake gone nothing else in a busy game flashes more.
// The bot plays at a fixed step of the game's clock: the figures do not
// depend on the machine's speed.
TEST(Settings, ReducedFlashesHoldTheLevelClearsToThreeFlashesASecond) {
    struct sGame {
        const char* settings;
        std::string dir;
        std::unique_ptr<GameProcess> bot;
    } games[] = {{"", "", nullptr}, {"flashes reduced\n", "", nullptr}, {"motion reduced\n", "", nullptr}};
    for (sGame& g : games) {
        g.dir = MakeGameDir(true);
        WriteSettings(g.dir, g.settings);
        g.bot = std::make_unique<GameProcess>(g.dir, PlayerFolders(g.dir),
                                              std::vector<std::string>{AUTOPLAY_BINARY, "steady", "--flashes"});
    }
    // The most in a second by the brighter side's tenth and by white's.
    auto most = [](GameProcess& bot) {
        EXPECT_EQ(bot.WaitExit(600s), 0) << bot.Output();
        const std::string out = bot.Output();
        EXPECT_NE(out.find("level 5 cleared"), std::string::npos) << "the bot's game clears every level\n" << out;
        int brighter = -1, white = -1;
        const std::size_t at = out.find("flashes: most ");
        if (at != std::string::npos)
            std::sscanf(out.c_str() + at, "flashes: most %d in a second (at %*f s), %d by a tenth", &brighter, &white);
        EXPECT_GE(brighter, 0) << out;
        return std::make_pair(brighter, white);
    };
    const auto full = most(*games[0].bot), reduced = most(*games[1].bot), still = most(*games[2].bot);
    EXPECT_GE(full.first, 4) << "the shake flashes as it always did";
    EXPECT_LE(reduced.first, 3);
    EXPECT_LE(reduced.second, 3);
    EXPECT_LE(still.first, 3) << "nothing but the shake flashes";
    EXPECT_LE(still.second, 3);
}

}  // namespace

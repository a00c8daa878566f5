// The records in the game, end to end: a game played with xdotool, then on the
// next start the records view opened with Tab, its best row watched with the
// lines the game printed when it was played, Escape back to the splash screen
// without quitting; the demo left to start on the splash screen, twice, and
// ended by a key without starting or quitting anything; a damaged replay chosen.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/game_process.h"
#include "tests/support/play_checks.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> Env(const std::string& dir, const std::string& demoSeconds) {
    std::vector<std::string> env = PlayerFolders(dir);
    env.push_back("GLOWCHAIN_DEMO_SECONDS=" + demoSeconds);
    return env;
}

// The id of the table's best row.
std::string BestId(const std::string& dir) {
    std::istringstream in(ReadWholeFile(dir + "/xdg-data/glowchain/scores.txt"));
    std::string header, id, field;
    std::getline(in, header);
    for (int i = 0; i < 6 && in >> field; ++i) id = field;
    return id;
}

// A short game with chains: click, sweeps while flying, Escape.
std::string PlayShortGame(const std::string& dir) {
    GameProcess game(dir, Env(dir, "3600"));
    EXPECT_NE(game.WaitForWindow(30s), "") << game.Output();
    std::this_thread::sleep_for(800ms);
    game.MouseMove(512, 384);
    game.Click();
    const auto start = std::chrono::steady_clock::now();
    auto over = [&] { return std::chrono::steady_clock::now() - start > 9s; };
    const char* keys[] = {"w", "d", "s", "a"};
    for (int round = 0; !over(); ++round) {
        game.KeyDown(keys[round % 4]);
        SweepArena(game, over, 2 + round % 3);
        game.KeyUp(keys[round % 4]);
    }
    game.MouseUp();
    game.HoldKey("Escape", 400ms);
    EXPECT_EQ(game.WaitExit(20s), 0) << game.Output();
    return game.Output();
}

// A click on the splash screen starts a game of its own, ended by Escape
// soon after: the game exits and prints its result line.
void PlayAMomentAndQuit(GameProcess& game) {
    game.MouseMove(512, 384);
    game.Click();
    std::this_thread::sleep_for(1500ms);
    game.HoldKey("Escape", 400ms);
    EXPECT_EQ(game.WaitExit(20s), 0) << game.Output();
}

// An image of the built game as drawn centred at playfield (x, y) (y up), w by
// h units, in a 1024 by 768 window: its pixels there (see ImagePixels).
std::vector<CaptionPixel> DrawnAt(const std::string& image, float x, float y, float w, float h, int minAlpha = 250,
                                  int margin = 3) {
    return ImagePixels(std::string(GLOWCHAIN_GAME_DIR) + "/data/" + image, static_cast<int>(x - w / 2),
                       static_cast<int>(768 - y - h / 2), static_cast<int>(w), static_cast<int>(h), minAlpha, margin);
}

// The words of one paused panel that the other does not have: its opaque
// pixels where the other shows its dark panel. Drawn pixel for pixel, with
// ordinary blending.
std::vector<CaptionPixel> PanelWords(const std::string& panel, const std::string& other) {
    const std::vector<CaptionPixel> mine = DrawnAt(panel, 512, 384, 512, 256, 240, 0);
    const std::vector<CaptionPixel> theirs = DrawnAt(other, 512, 384, 512, 256, 240, 0);
    std::vector<CaptionPixel> own;
    for (const CaptionPixel& p : mine) {
        const bool shared =
            std::any_of(theirs.begin(), theirs.end(), [&](const CaptionPixel& q) { return q.x == p.x && q.y == p.y; });
        if (!shared) own.push_back(p);
    }
    EXPECT_GT(own.size(), 100u) << panel;
    return own;
}

// The records view's row i (from 0), playfield y.
float RowY(int i) { return 600.0f - 44.0f * static_cast<float>(i); }

// What the game printed after the given text's first appearance.
std::string After(const std::string& output, const std::string& text) {
    const auto at = output.find(text);
    return at == std::string::npos ? std::string() : output.substr(at + text.size());
}

}  // namespace

TEST(Records, TheBestRowIsWatchedFromTheRecordsAndPlayedAsTheDemo) {
    const std::string dir = MakeGameDir(true);
    const std::string played = PlayShortGame(dir);
    const std::vector<std::string> lines = PlayLines(played, true);
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back().rfind("result: ", 0), 0u) << played;
    EXPECT_GE(Count(played, "\ncollision\n"), 1) << "no enemy was chained";
    const std::string best = BestId(dir);
    ASSERT_FALSE(best.empty());

    {
        SCOPED_TRACE("watched from the records");
        GameProcess game(dir, Env(dir, "3600"));
        ASSERT_NE(game.WaitForWindow(30s), "") << game.Output();
        std::this_thread::sleep_for(800ms);
        const std::string start = game.Output();
        game.HoldKey("Tab", 150ms);
        std::this_thread::sleep_for(500ms);
        game.HoldKey("Return", 150ms);
        ASSERT_TRUE(game.WaitForOutput("result: ", 60s)) << game.Output();
        // The records view is back: Enter watches again, Escape ends it, a
        // second Escape leaves the records, and neither quits.
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(PlayLines(After(game.Output(), start), true), lines) << game.Output();
        // Enter and Escape at once (often within one frame): no watching goes on.
        Shell("xdotool key --delay 0 Return Escape");
        std::this_thread::sleep_for(1500ms);
        EXPECT_TRUE(game.Running());
        const std::string first = "\n" + lines.front() + "\n";
        const int once = Count(game.Output(), first);
        game.HoldKey("Return", 150ms);
        // Watching again once its first game line is printed again: a busy
        // machine may take a while to start it.
        for (int i = 0; i < 600 && Count(game.Output(), first) == once; ++i) std::this_thread::sleep_for(100ms);
        ASSERT_GT(Count(game.Output(), first), once) << game.Output();
        for (int i = 0; i < 2; ++i) {
            game.HoldKey("Escape", 300ms);
            std::this_thread::sleep_for(700ms);
            EXPECT_TRUE(game.Running()) << "Escape " << i + 1 << " quit the game";
        }
        EXPECT_EQ(Count(game.Output(), "result: "), 1) << game.Output();
        PlayAMomentAndQuit(game);
        EXPECT_EQ(Count(game.Output(), "result: "), 2) << game.Output();
        EXPECT_EQ(Count(game.Output(), "replay diverged"), 0) << game.Output();
    }
    // The new game entered the table below the best one, which stays first.
    ASSERT_EQ(BestId(dir), best);

    {
        SCOPED_TRACE("the demo");
        GameProcess game(dir, Env(dir, "4"));
        ASSERT_NE(game.WaitForWindow(30s), "") << game.Output();
        // It plays the best row silently, ends by itself, and starts again
        // once the splash screen has waited again.
        ASSERT_TRUE(game.WaitForOutput("demo: " + best + "\n", 30s)) << game.Output();
        const auto second = [&] { return Count(game.Output(), "demo: " + best + "\n") == 2; };
        for (int i = 0; i < 600 && !second(); ++i) std::this_thread::sleep_for(100ms);
        ASSERT_TRUE(second()) << game.Output();
        std::this_thread::sleep_for(1500ms);
        const std::string demo = After(game.Output(), "demo: ");
        EXPECT_EQ(PlayLines(demo, true), std::vector<std::string>{}) << demo;
        EXPECT_EQ(Count(demo, "\n"), 2) << "the demo printed more than its line: " << demo;
        // A key ends it and does nothing else.
        game.HoldKey("x", 150ms);
        std::this_thread::sleep_for(1000ms);
        EXPECT_TRUE(game.Running());
        EXPECT_EQ(Count(game.Output(), "result: "), 0) << game.Output();
        // Then a click starts a game.
        PlayAMomentAndQuit(game);
        EXPECT_EQ(Count(game.Output(), "result: "), 1) << game.Output();
    }

    {
        SCOPED_TRACE("a damaged replay");
        const std::string path = dir + "/xdg-data/glowchain/replays/" + best;
        std::string bytes = ReadWholeFile(path);
        ASSERT_GT(bytes.size(), 100u);
        bytes[bytes.size() / 2] ^= 0x5a;
        fs::remove(path);
        WriteFile(path, bytes);
        GameProcess game(dir, Env(dir, "3600"));
        ASSERT_NE(game.WaitForWindow(30s), "") << game.Output();
        std::this_thread::sleep_for(800ms);
        for (int round = 0; round < 2; ++round) {
            game.HoldKey("Tab", 150ms);
            std::this_thread::sleep_for(400ms);
            game.HoldKey("Return", 150ms);
            ASSERT_TRUE(game.WaitForOutput("replay " + path + ": damaged", 10s)) << game.Output();
            std::this_thread::sleep_for(500ms);
            EXPECT_TRUE(game.Running());
            game.HoldKey("Escape", 300ms);
            std::this_thread::sleep_for(500ms);
            EXPECT_TRUE(game.Running());
        }
        EXPECT_EQ(Count(game.Output(), "replay " + path + ": damaged"), 2) << game.Output();
        game.HoldKey("Escape", 400ms);
        EXPECT_EQ(game.WaitExit(20s), 0) << game.Output();
        EXPECT_EQ(Count(game.Output(), "result: "), 0) << game.Output();
    }
}

// On a first start the records have no "last game" row, and Enter there
// watches nothing. The paused panel says what Escape does: "Esc quits" in play
// and watching with --replay, "Esc goes back" watching from the records, where
// it does; the words are checked by what the window shows of each panel.
TEST(Records, NoLastGameRowBeforeAGameAndThePausedPanelSaysWhatEscapeDoes) {
    const std::string dir = MakeGameDir(true);
    const std::vector<CaptionPixel> quits = PanelWords("Paused.png", "Paused back.png");
    const std::vector<CaptionPixel> back = PanelWords("Paused back.png", "Paused.png");
    const std::vector<CaptionPixel> heading = DrawnAt("Head rank.png", 109, 652, 128, 32);
    auto lastGame = [](int row) { return DrawnAt("Label last game.png", 111, RowY(row), 150, 36); };
    const std::vector<CaptionPixel> notRanked = DrawnAt("Label not ranked.png", 560, RowY(0), 352, 44);
    for (const auto* pixels : {&heading, &notRanked}) EXPECT_GT(pixels->size(), 50u);
    EXPECT_GT(lastGame(0).size(), 50u);
    // P, then the panel's words: the ones shown, not the others.
    // Each picture is looked for until it shows: a loaded machine may be a
    // while at seeing a key and drawing what it does.
    auto waitFor = [](GameProcess& game, const std::vector<CaptionPixel>& pixels) {
        Image shown;
        HoldUntilShown(
            game, [] {}, [] {},
            [&](const Image& shot) {
                shown = shot;
                return ShareShown(shot, pixels) > 0.9;
            },
            30s);
        return shown;
    };
    // The replay's mark in the top left corner, over a watched game only: the
    // pause after watching shows the game's own picture, not the replay's.
    const std::vector<CaptionPixel> replayMark = DrawnAt("Label replay.png", 120, 736, 192, 48);
    EXPECT_GT(replayMark.size(), 50u);
    auto pauseAndExpectPanel = [&](GameProcess& game, const std::vector<CaptionPixel>& shown,
                                   const std::vector<CaptionPixel>& notShown, const char* where) {
        game.HoldKey("p", 200ms);
        const Image paused = waitFor(game, shown);
        EXPECT_GT(ShareShown(paused, shown), 0.9) << where;
        EXPECT_LT(ShareShown(paused, notShown), 0.5) << where;
        const bool watching = std::string(where).rfind("watching", 0) == 0;
        if (watching) {
            EXPECT_GT(ShareShown(paused, replayMark), 0.9) << where;
        } else {
            EXPECT_LT(ShareShown(paused, replayMark), 0.5) << where;
        }
    };
    // A game of a few seconds started on the splash screen, paused, and ended by Escape.
    auto playPauseAndQuit = [&](GameProcess& game, const char* where) {
        game.MouseMove(512, 384);
        game.Click();
        std::this_thread::sleep_for(4000ms);
        pauseAndExpectPanel(game, quits, back, where);
        game.HoldKey("Escape", 400ms);
        ASSERT_EQ(game.WaitExit(20s), 0) << game.Output();
    };
    auto openRecords = [&](GameProcess& game) {
        ASSERT_NE(game.WaitForWindow(30s), "") << game.Output();
        std::this_thread::sleep_for(800ms);
        game.HoldKey("Tab", 150ms);
        waitFor(game, heading);
    };

    {
        SCOPED_TRACE("a first start");
        GameProcess game(dir, Env(dir, "3600"));
        ASSERT_NO_FATAL_FAILURE(openRecords(game));
        const Image records = game.Screenshot();
        EXPECT_GT(ShareShown(records, heading), 0.9) << "the records did not open";
        EXPECT_LT(ShareShown(records, lastGame(0)), 0.5) << "a last game before any game";
        EXPECT_LT(ShareShown(records, notRanked), 0.5);
        game.HoldKey("Return", 150ms);
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(Count(game.Output(), "replay "), 0) << game.Output();
        EXPECT_LT(MeanDifference(records, game.Screenshot(), 0, 0, 1024, 768), 1.0) << "Enter changed the view";
        game.HoldKey("Escape", 300ms);
        std::this_thread::sleep_for(500ms);
        ASSERT_TRUE(game.Running());
        playPauseAndQuit(game, "paused in play");
    }

    {
        SCOPED_TRACE("after a game");
        GameProcess game(dir, Env(dir, "3600"));
        ASSERT_NO_FATAL_FAILURE(openRecords(game));
        // The game's row, then the last game's.
        const Image records = game.Screenshot();
        EXPECT_GT(ShareShown(records, lastGame(1)), 0.9) << "no last game row after a game";
        // Its total beside the label, as the game's own row has it.
        const std::vector<int> totals = ScoreTableTotals(dir + "/xdg-data/glowchain/scores.txt");
        ASSERT_EQ(totals.size(), 1u);
        const std::string first = "0-9/" + std::to_string(totals[0]).substr(0, 1) + ".png";
        EXPECT_GT(ShareShown(records, DrawnAt(first, 200, RowY(1), 18, 36, 200, 1)), 0.8) << "the last game's total";
        game.HoldKey("Return", 150ms);
        std::this_thread::sleep_for(1500ms);
        pauseAndExpectPanel(game, back, quits, "watching from the records, paused");
        game.HoldKey("p", 200ms);
        std::this_thread::sleep_for(300ms);
        for (int i = 0; i < 2; ++i) {
            game.HoldKey("Escape", 300ms);
            std::this_thread::sleep_for(700ms);
            ASSERT_TRUE(game.Running()) << "Escape " << i + 1 << " quit the game";
        }
        playPauseAndQuit(game, "paused in play after watching");
        // The watching ended before its result line.
        EXPECT_EQ(Count(game.Output(), "result: "), 1) << game.Output();
    }

    {
        SCOPED_TRACE("watched with --replay");
        GameProcess game(dir, Env(dir, "3600"),
                         {GLOWCHAIN_BINARY, "--replay", dir + "/xdg-data/glowchain/replays/last"});
        ASSERT_NE(game.WaitForWindow(30s), "") << game.Output();
        std::this_thread::sleep_for(1000ms);
        pauseAndExpectPanel(game, quits, back, "watching with --replay, paused");
        game.HoldKey("Escape", 300ms);
        EXPECT_EQ(game.WaitExit(20s), 0) << game.Output();
    }
}

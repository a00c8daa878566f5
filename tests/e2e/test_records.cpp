// The records in the game, end to end: a game played with xdotool, then on the
// next start the records view opened with Tab, its best row watched with the
// lines the game printed when it was played, Escape back to the splash screen
// without quitting; the demo left to start on the splash screen, twice, and
// ended by a key without starting or quitting anything; a damaged replay chosen.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/game_process.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> Env(const std::string& dir, const std::string& demoSeconds) {
    return {"XDG_DATA_HOME=" + dir + "/xdg-data", "XDG_CONFIG_HOME=" + dir + "/xdg-config",
            "GLOWCHAIN_DEMO_SECONDS=" + demoSeconds};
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

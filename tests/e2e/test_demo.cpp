// The demo of a fresh install: with no game of the player's own, the splash
// screen plays the bot's game installed with the data, marked as a demo; once
// the player has a game, the demo is theirs; a damaged or missing bot game
// leaves the splash screen as it is.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/game_process.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const char kBotDemo[] = "demo.glowchain-replay";

std::vector<std::string> Env(const std::string& dir, const std::string& demoSeconds) {
    std::vector<std::string> env = PlayerFolders(dir);
    env.push_back("GLOWCHAIN_DEMO_SECONDS=" + demoSeconds);
    return env;
}

// The demo's label where the records' label is on the splash screen.
std::vector<CaptionPixel> DemoLabel() {
    return ImagePixels(std::string(GLOWCHAIN_GAME_DIR) + "/data/Label demo.png", 120 - 96, 768 - 736 - 24, 192, 48);
}

// A click starts a game, ended by Escape soon after: the game exits with its result.
void PlayAMomentAndQuit(GameProcess& game) {
    game.MouseMove(512, 384);
    game.Click();
    std::this_thread::sleep_for(1500ms);
    game.HoldKey("Escape", 400ms);
    EXPECT_EQ(game.WaitExit(20s), 0) << game.Output();
    EXPECT_EQ(Count(game.Output(), "result: "), 1) << game.Output();
}

}  // namespace

TEST(BotDemo, AFreshHomeShowsTheBotsGameUntilThePlayerHasOne) {
    ASSERT_TRUE(fs::is_regular_file(std::string(GLOWCHAIN_GAME_DIR) + "/data/" + kBotDemo));
    const std::string dir = MakeGameDir(true);
    {
        SCOPED_TRACE("no saves: the bot's game");
        GameProcess game(dir, Env(dir, "2"));
        ASSERT_NE(game.WaitForWindow(30s), "") << game.Output();
        ASSERT_TRUE(game.WaitForOutput("demo: bot\n", 30s)) << game.Output();
        std::this_thread::sleep_for(1500ms);
        ASSERT_TRUE(game.Running()) << game.Output();
        EXPECT_GT(ShareShown(game.Screenshot(), DemoLabel()), 0.9) << "the demo is not marked";
        // The bot's game plays: its pictures move.
        const Image before = game.Screenshot();
        std::this_thread::sleep_for(700ms);
        EXPECT_GT(MeanDifference(before, game.Screenshot(), 0, 100, 1024, 768), 0.5);
        const std::string all = game.Output();
        const std::string demo = all.substr(all.find("demo: bot\n"));
        EXPECT_EQ(PlayLines(demo, true), std::vector<std::string>{}) << demo;
        // A key ends it; a click then plays the player's own game.
        game.HoldKey("x", 150ms);
        std::this_thread::sleep_for(1000ms);
        ASSERT_TRUE(game.Running()) << game.Output();
        PlayAMomentAndQuit(game);
    }
    {
        SCOPED_TRACE("a game of the player's own: the demo is theirs");
        GameProcess game(dir, Env(dir, "2"));
        ASSERT_NE(game.WaitForWindow(30s), "") << game.Output();
        ASSERT_TRUE(game.WaitForOutput("demo: ", 30s)) << game.Output();
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(Count(game.Output(), "demo: bot"), 0) << game.Output();
        game.HoldKey("x", 150ms);
        std::this_thread::sleep_for(1000ms);
        PlayAMomentAndQuit(game);
    }
}

TEST(BotDemo, ADamagedOrMissingBotGameActsAsNone) {
    const std::string good = ReadWholeFile(std::string(GLOWCHAIN_GAME_DIR) + "/data/" + kBotDemo);
    ASSERT_GT(good.size(), 64u);
    struct Case {
        const char* name;
        bool present;
        std::string bytes;
    };
    const Case cases[] = {
        {"missing", false, ""},
        {"empty", true, ""},
        {"not a replay", true, "glowchain settings 1\ndemo yes\n"},
        {"cut short", true, good.substr(0, good.size() / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = MakeGameDir(true);
        OwnGameData(dir, [](const std::string& name) { return name != kBotDemo; });
        if (c.present) WriteFile(dir + "/data/" + kBotDemo, c.bytes);
        GameProcess game(dir, Env(dir, "1"));
        ASSERT_NE(game.WaitForWindow(30s), "") << game.Output();
        // Several of the demo's waits go by on the splash screen.
        std::this_thread::sleep_for(3500ms);
        ASSERT_TRUE(game.Running()) << game.Output();
        EXPECT_EQ(Count(game.Output(), "demo: "), 0) << game.Output();
        EXPECT_LT(ShareShown(game.Screenshot(), DemoLabel()), 0.5) << "a demo's mark on the splash screen";
        PlayAMomentAndQuit(game);
    }
}

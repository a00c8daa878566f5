#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/game_process.h"

using namespace std::chrono_literals;

TEST(Startup, PrintsItsLinesAndOpensTheDefaultWindow) {
    std::string dir = MakeGameDir(false);
    GameProcess game(dir);
    ASSERT_NE(game.WaitForWindow(20s), "") << game.Output();
    std::istringstream out(game.Output());
    std::string l1, l2, l3;
    std::getline(out, l1);
    std::getline(out, l2);
    std::getline(out, l3);
    EXPECT_EQ(l1, "hello world!");
    EXPECT_EQ(l2, "hahah HAI");
    EXPECT_EQ(l3, "ait:10");
    EXPECT_EQ(game.WindowSize(), std::make_pair(1024, 768));
    game.HoldKey("Escape", 400ms);
    EXPECT_EQ(game.WaitExit(10s), 0) << game.Output();
}

TEST(Startup, WindowFollowsTheResolutionFile) {
    std::string dir = MakeGameDir(false);
    Shell("printf 'fullscreen:false:\\nwidth:640\\nheight:480\\n' > " + dir + "/resolution.vimt");
    GameProcess game(dir);
    ASSERT_NE(game.WaitForWindow(20s), "") << game.Output();
    EXPECT_EQ(game.WindowSize(), std::make_pair(640, 480));
    game.HoldKey("Escape", 400ms);
    EXPECT_EQ(game.WaitExit(10s), 0);
}

TEST(Startup, ClosingTheWindowEndsTheGame) {
    std::string dir = MakeGameDir(false);
    GameProcess game(dir);
    std::string window = game.WaitForWindow(20s);
    ASSERT_NE(window, "") << game.Output();
    Shell(std::string(GLOWCHAIN_CLOSEWIN) + " " + window);
    EXPECT_EQ(game.WaitExit(10s), 0) << game.Output();
}

TEST(Startup, AWindowThatCannotOpenIsReportedNotCrashedOn) {
    std::string dir = MakeGameDir(false);
    Shell("printf 'fullscreen:false:\\nwidth:-5\\nheight:100\\n' > " + dir + "/resolution.vimt");
    GameProcess game(dir);
    EXPECT_EQ(game.WaitExit(20s), 1);
    EXPECT_NE(game.Output().find("could not open the game window: "), std::string::npos) << game.Output();
}

/*
 * Starts the real game in a folder made for the test and judges it from outside, by its output,
 * window size and exit status. A resolution file has to be in that folder before the process is
 * created. Tests that need a window wait for it first and stop there if none appears, then leave
 * by Escape, a close request or the shared quit helper.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/game_process.h"
#include "tests/support/play_checks.h"

using namespace std::chrono_literals;

TEST(Startup, PrintsItsLinesAndOpensTheDefaultWindow) {
    std::string dir = MakeGameDir(false);
    GameProcess game(dir);
    ASSERT_NE(game.WaitForWindow(20s), "") << game.Output();
    EXPECT_EQ(FirstLines(game.Output(), 3), kStartupLines) << game.Output();
    EXPECT_EQ(game.WindowSize(), std::make_pair(1024, 768));
    QuitGame(game, 10s);
}

TEST(Startup, WindowFollowsTheResolutionFile) {
    std::string dir = MakeGameDir(false);
    // The doubled backslashes leave \n for the shell's printf, which turns it into line ends.
    Shell("printf 'fullscreen:false:\\nwidth:640\\nheight:480\\n' > " + dir + "/resolution.vimt");
    GameProcess game(dir);
    ASSERT_NE(game.WaitForWindow(20s), "") << game.Output();
    EXPECT_EQ(game.WindowSize(), std::make_pair(640, 480));
    QuitGame(game, 10s);
}

TEST(Startup, ClosingTheWindowEndsTheGame) {
    std::string dir = MakeGameDir(false);
    GameProcess game(dir);
    std::string window = game.WaitForWindow(20s);
    ASSERT_NE(window, "") << game.Output();
    Shell(std::string(GLOWCHAIN_CLOSEWIN) + " " + window);
    EXPECT_EQ(game.WaitExit(10s), 0) << game.Output();
}

// The audio device is already running when the window fails to open, so the
// exit races its thread: repeated.
TEST(Startup, AWindowThatCannotOpenIsReportedNotCrashedOn) {
    for (int run = 0; run < 5; ++run) {
        std::string dir = MakeGameDir(true);
        // A negative width makes the window fail, so the test waits for exit status 1 instead of a
        // window.
        Shell("printf 'fullscreen:false:\\nwidth:-5\\nheight:100\\n' > " + dir + "/resolution.vimt");
        GameProcess game(dir);
        EXPECT_EQ(game.WaitExit(20s), 1) << "run " << run << "\n" << game.Output();
        EXPECT_NE(game.Output().find("could not open the game window: "), std::string::npos) << game.Output();
    }
}

// Quitting while the music plays must never crash, whichever way the player
// leaves and whenever: the race with the audio thread shows only in some runs.
TEST(Startup, EveryQuitEndsCleanly) {
    for (int run = 0; run < 20; ++run) {
        const bool byEscape = run % 2 == 0;
        // Pairs of runs alternate the driver while single runs alternate the way out, so four runs
        // cover the four pairings. Run 7 closes the window without the disk driver after 1000 ms.
        const bool disk = run / 2 % 2 == 0;
        // Even runs use Escape, so it comes after 0.5, 1.5 or 2.5 s, and closing after 1, 2 or 3
        // s.
        const auto wait = 500ms * (1 + run % 6);  // 0.5 to 3 s after the click
        std::string dir = MakeGameDir(true);
        std::vector<std::string> env;
        if (disk) env = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + dir + "/out.raw"};
        GameProcess game(dir, env);
        std::string window = game.WaitForWindow(20s);
        ASSERT_NE(window, "") << game.Output();
        game.MouseMove(512, 384);
        game.Click();
        std::this_thread::sleep_for(wait);
        if (byEscape) {
            game.HoldKey("Escape", 300ms);
        } else {
            Shell(std::string(GLOWCHAIN_CLOSEWIN) + " " + window);
        }
        // A failed expectation does not end the loop, so the message names the run's combination.
        EXPECT_EQ(game.WaitExit(20s), 0) << "run " << run << (byEscape ? " (Escape, " : " (window closed, ")
                                         << (disk ? "disk" : "dummy") << " driver, " << wait.count()
                                         << " ms)\n" << game.Output();
    }
}

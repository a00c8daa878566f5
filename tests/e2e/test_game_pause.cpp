// Pause and fullscreen in the real game: P, Escape while paused, the focus,
// F11 and Alt+Enter.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "tests/e2e/game_test.h"
#include "tests/support/play_checks.h"

using namespace std::chrono_literals;

namespace {

TEST_F(GameTest, PFreezesThePictureAndResumesIt) {
    auto game = Start();
    StartPlay(*game);
    ExpectPlaying(*game, true, "playing");
    // The panel is looked for until the game has drawn it, however few frames
    // a loaded machine gives it.
    game->HoldKey("p", 200ms);
    EXPECT_TRUE(WaitForPausedPanel(*game)) << "the paused panel should show";
    ExpectPlaying(*game, false, "paused by P");
    game->HoldKey("p", 200ms);
    std::this_thread::sleep_for(500ms);
    ExpectPlaying(*game, true, "resumed by P");
    // Escape quits at once, also while paused.
    game->HoldKey("p", 200ms);
    std::this_thread::sleep_for(500ms);
    QuitGame(*game);
}

// Quitting can race the audio device's thread: repeated, with both drivers.
TEST_F(GameTest, EscapeWhilePausedExitsCleanly) {
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        dir_ = MakeGameDir(true);
        auto game = run % 2 ? Prepare({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + dir_ + "/out.raw"}) : Prepare();
        StartPlay(*game);
        game->HoldKey("p", 200ms);
        // Escape comes only once the pause is seen, at a different moment of it each time.
        ASSERT_TRUE(WaitForPausedPanel(*game)) << "P should pause";
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + 400 * run));
        QuitGame(*game);
    }
}

TEST_F(GameTest, LosingTheFocusPausesUntilP) {
    auto game = Start();
    StartPlay(*game);
    Shell("xdotool windowfocus --sync " + window_);
    ExpectPlaying(*game, true, "focus on the game");
    OtherWindow other;
    ASSERT_NE(other.Id(), "");
    Shell("xdotool windowfocus --sync " + other.Id());
    // The focus event comes with the game's next frame, which a loaded
    // machine may give it late: the panel shows when it has been seen.
    EXPECT_TRUE(WaitForPausedPanel(*game)) << "losing the focus should pause";
    ExpectPlaying(*game, false, "focus on another window");
    // Getting the focus back does not resume; P does.
    Shell("xdotool windowfocus --sync " + window_);
    std::this_thread::sleep_for(300ms);
    ExpectPlaying(*game, false, "focus back");
    game->HoldKey("p", 200ms);
    std::this_thread::sleep_for(500ms);
    ExpectPlaying(*game, true, "resumed by P");
    QuitGame(*game);
}

// F11 and Alt+Enter, on the splash screen, in play and paused: the screen's
// size with the playfield over all of it, then the window's 1024 by 768 again.
TEST_F(GameTest, FullscreenToggleFillsTheScreenAndComesBack) {
    auto game = Start();
    WindowManager wm;
    ASSERT_TRUE(wm.Running());
    game->MouseMove(1000, 20);
    auto toggle = [&](const std::string& keys, std::pair<int, int> want, const char* when) {
        auto lit = [](const Image& shot) {
            const int w = shot.width, h = shot.height;
            return std::vector<double>{LitShare(shot, 0, 0, w / 2, h / 2), LitShare(shot, w / 2, 0, w, h / 2),
                                       LitShare(shot, 0, h / 2, w / 2, h), LitShare(shot, w / 2, h / 2, w, h)};
        };
        auto filled = [&](const Image& shot) {
            const std::vector<double> shares = lit(shot);
            return std::make_pair(shot.width, shot.height) == want &&
                   std::all_of(shares.begin(), shares.end(), [](double share) { return share > 0.2; });
        };
        game->HoldKey(keys, 200ms);
        // The window changes size, then the game draws at the new size in a
        // frame of its own: both looked for, as a loaded machine may be slow at either.
        Image shot;
        HoldUntilShown(
            *game, [] {}, [] {},
            [&](const Image& now) {
                shot = now;
                return game->WindowSize() == want && filled(now);
            },
            10s);
        EXPECT_EQ(game->WindowSize(), want) << when;
        ASSERT_EQ(std::make_pair(shot.width, shot.height), want) << when;
        for (double share : lit(shot)) EXPECT_GT(share, 0.2) << when;
    };
    const std::pair<int, int> screen(1280, 1024), window(1024, 768);
    toggle("F11", screen, "splash, F11");
    toggle("F11", window, "splash, F11 again");

    StartPlay(*game);
    toggle("alt+Return", screen, "playing, Alt+Enter");
    ExpectPlaying(*game, true, "playing in fullscreen");
    game->HoldKey("p", 200ms);
    EXPECT_TRUE(WaitForPausedPanel(*game)) << "the paused panel should show in fullscreen";
    ExpectPlaying(*game, false, "paused in fullscreen");
    toggle("alt+Return", window, "paused, Alt+Enter again");
    ExpectPlaying(*game, false, "paused, back in the window");
    QuitGame(*game);
}

}  // namespace

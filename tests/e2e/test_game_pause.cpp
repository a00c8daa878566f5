// Pause and fullscreen in the real game: P, Escape while paused, the focus,
// F11 and Alt+Enter.
#include <gtest/gtest.h>

#include <thread>

#include "tests/e2e/game_test.h"
#include "tests/support/play_checks.h"

using namespace std::chrono_literals;

namespace {

TEST_F(GameTest, PFreezesThePictureAndResumesIt) {
    auto game = Start();
    StartPlay(*game);
    ExpectPlaying(*game, true, "playing");
    Image playing = game->Screenshot();
    // The panel sits over the middle of the playfield: looked for until the
    // game has drawn it, however few frames a loaded machine gives it.
    EXPECT_TRUE(HoldUntilShown(
        *game, [&] { game->HoldKey("p", 200ms); }, [] {},
        [&](const Image& shot) { return MeanDifference(playing, shot, 320, 300, 700, 460) > 10.0; }, 5s))
        << "the paused panel should show";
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
        std::this_thread::sleep_for(std::chrono::milliseconds(300 + 400 * run));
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
    std::this_thread::sleep_for(500ms);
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
        game->HoldKey(keys, 200ms);
        std::this_thread::sleep_for(1200ms);
        EXPECT_EQ(game->WindowSize(), want) << when;
        Image shot = game->Screenshot();
        ASSERT_EQ(std::make_pair(shot.width, shot.height), want) << when;
        const int w = shot.width, h = shot.height;
        EXPECT_GT(LitShare(shot, 0, 0, w / 2, h / 2), 0.2) << when;
        EXPECT_GT(LitShare(shot, w / 2, 0, w, h / 2), 0.2) << when;
        EXPECT_GT(LitShare(shot, 0, h / 2, w / 2, h), 0.2) << when;
        EXPECT_GT(LitShare(shot, w / 2, h / 2, w, h), 0.2) << when;
    };
    const std::pair<int, int> screen(1280, 1024), window(1024, 768);
    toggle("F11", screen, "splash, F11");
    toggle("F11", window, "splash, F11 again");

    StartPlay(*game);
    toggle("alt+Return", screen, "playing, Alt+Enter");
    ExpectPlaying(*game, true, "playing in fullscreen");
    game->HoldKey("p", 200ms);
    std::this_thread::sleep_for(500ms);
    ExpectPlaying(*game, false, "paused in fullscreen");
    toggle("alt+Return", window, "paused, Alt+Enter again");
    ExpectPlaying(*game, false, "paused, back in the window");
    QuitGame(*game);
}

}  // namespace

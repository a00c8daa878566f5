/*
 * Drives a running game and judges its state from screenshots alone or together with its console
 * output. HoldUntilShown is the shared polling loop: the waits for the splash and the paused panel
 * hand it empty press and release actions and a test of each picture. StartPlay and ExpectPlaying
 * instead compare pictures taken a moment apart, taking a changing time display as the sign of
 * play.
 */
#include "tests/support/play_checks.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

// The rectangle is in fixed window pixels and does not scale with the screenshot.
double TimeDisplayChange(const Image& a, const Image& b) { return MeanDifference(a, b, 440, 270, 700, 346); }

// The ASSERTs leave only this function, so a caller goes on after a failed screenshot.
void ExpectPlaying(GameProcess& game, bool playing, const char* when, std::chrono::milliseconds apart) {
    Image a = game.Screenshot();
    std::this_thread::sleep_for(apart);
    Image b = game.Screenshot();
    ASSERT_GT(a.width, 0) << when;
    ASSERT_EQ(a.width, b.width) << when;
    if (playing) {
        EXPECT_GT(TimeDisplayChange(a, b), 1.0) << when << "\n" << game.Output();
    } else {
        EXPECT_LT(MeanDifference(a, b, 0, 0, a.width, a.height), 0.01) << when;
        EXPECT_EQ(TimeDisplayChange(a, b), 0.0) << when;
    }
}

bool WaitForPausedPanel(GameProcess& game, std::chrono::milliseconds longest) {
    // The panel is drawn over the playfield's 512 by 256 units in the middle,
    // stretched with the playfield over the window.
    const std::string panel = std::string(GLOWCHAIN_GAME_DIR) + "/data/Paused.png";
    std::vector<CaptionPixel> pixels;
    int w = 0, h = 0;
    return HoldUntilShown(
        game, [] {}, [] {},
        [&](const Image& shot) {
            if (shot.width == 0) return false;
            if (shot.width != w || shot.height != h) {
                w = shot.width;
                h = shot.height;
                // In an 800 by 600 window this gives left 200, top 200, width 400, height 200. The
                // pixels are worked out again only when the window size changes.
                pixels = ImagePixels(panel, 256 * w / 1024, 256 * h / 768, 512 * w / 1024, 256 * h / 768);
            }
            return pixels.size() > 1000 && ShareShown(shot, pixels) > 0.9;
        },
        longest);
}

void QuitGame(GameProcess& game, std::chrono::milliseconds wait) {
    game.HoldKey("Escape", 400ms);
    EXPECT_EQ(game.WaitExit(wait), 0) << game.Output();
}

std::vector<CaptionPixel> CaptionImage(const std::string& image) {
    std::vector<CaptionPixel> pixels = CaptionPixels(std::string(GLOWCHAIN_GAME_DIR) + "/data/" + image);
    EXPECT_GT(pixels.size(), 1000u) << image;
    return pixels;
}

bool WaitForSplash(GameProcess& game, std::chrono::milliseconds longest) {
    // Lit, and the same picture twice running: drawn whole.
    Image last;
    return HoldUntilShown(
        game, [] {}, [] {},
        [&](const Image& shot) {
            // The first screenshot can't pass, since last still has width 0; at least two are
            // needed.
            const bool held = shot.width > 0 && shot.width == last.width && shot.height == last.height &&
                              LitShare(shot, 0, 0, shot.width, shot.height) > 0.3 &&
                              MeanDifference(last, shot, 0, 0, shot.width, shot.height) < 0.01;
            last = shot;
            return held;
        },
        longest);
}

void StartPlay(GameProcess& game) {
    WaitForSplash(game);
    game.MouseMove(1000, 20);
    for (int attempt = 0; attempt < 5; ++attempt) {
        game.Click();
        std::this_thread::sleep_for(500ms);
        Image a = game.Screenshot();
        std::this_thread::sleep_for(300ms);
        Image b = game.Screenshot();
        std::this_thread::sleep_for(300ms);
        Image c = game.Screenshot();
        // Both gaps must show a change, so a single switch of picture between two shots is not
        // taken for a running clock.
        if (a.width > 0 && a.width == b.width && b.width == c.width && TimeDisplayChange(a, b) > 0.0 &&
            TimeDisplayChange(b, c) > 0.0)
            return;
    }
    ADD_FAILURE() << "play did not start\n" << game.Output();
}

bool SweepUntil(GameProcess& game, const std::string& text, std::chrono::milliseconds holdAfter, int firstRow) {
    auto end = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(1000ms);
        // On success SweepArena leaves the button down, so the hold goes on for holdAfter before
        // MouseUp. The 60 s limit is checked only between passes; one already begun runs to its
        // end.
        if (SweepArena(game, [&] { return game.Output().find(text) != std::string::npos; }, 8, firstRow)) {
            std::this_thread::sleep_for(holdAfter);
            game.MouseUp();
            return true;
        }
    }
    return false;
}

// release runs whether or not the picture was seen. With longest at zero no screenshot is taken,
// yet press and release still happen.
bool HoldUntilShown(GameProcess& game, const std::function<void()>& press, const std::function<void()>& release,
                    const std::function<bool(const Image&)>& shown, std::chrono::milliseconds longest) {
    press();
    const auto end = std::chrono::steady_clock::now() + longest;
    bool seen = false;
    while (!seen && std::chrono::steady_clock::now() < end) {
        seen = shown(game.Screenshot());
        if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    release();
    return seen;
}

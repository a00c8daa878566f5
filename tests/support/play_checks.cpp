/*
 * Judges a running game from outside, by comparing screenshots and by its exit status after a key
 * press.
 */
#include "tests/support/play_checks.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

double TimeDisplayChange(const Image& a, const Image& b) { return MeanDifference(a, b, 440, 270, 700, 346); }

void ExpectPlaying(GameProcess& game, bool playing, const char* when, std::chrono::milliseconds apart) {
    Image a = game.Screenshot();
    std::this_thread::sleep_for(apart);
    Image b = game.Screenshot();
    // An empty first screenshot would make the comparisons below meaningless, so the check stops
    // here.
    ASSERT_GT(a.width, 0) << when;
    ASSERT_EQ(a.width, b.width) << when;
    if (playing) {
        EXPECT_GT(TimeDisplayChange(a, b), 1.0) << when << "\n" << game.Output();
    } else {
        // The whole picture may differ very slightly, but the time display must match exactly.
        EXPECT_LT(MeanDifference(a, b, 0, 0, a.width, a.height), 0.01) << when;
        EXPECT_EQ(TimeDisplayChange(a, b), 0.0) << when;
    }
}

void QuitGame(GameProcess& game, std::chrono::milliseconds wait) {
    game.HoldKey("Escape", 400ms);
    EXPECT_EQ(game.WaitExit(wait), 0) << game.Output();
}

// The frame driver's own state: the music's intensity and the game's clock.
#include <gtest/gtest.h>

#include "core/frame.h"
#include "core/input.h"
#include "game/world.h"
#include "saves/replay_file.h"

TEST(MusicIntensity, FollowsTheDotCountInSteps) {
    gMusicIntensity = 0.0f;
    for (int frame = 0; frame < 499; ++frame) StepMusicIntensity(500);
    EXPECT_NEAR(gMusicIntensity, 0.499f, 1e-4f);
    for (int frame = 0; frame < 100; ++frame) {
        StepMusicIntensity(500);
        EXPECT_NEAR(gMusicIntensity, 0.5f, 0.0011f);
    }

    for (int frame = 0; frame < 1200; ++frame) {
        StepMusicIntensity(2500);
        ASSERT_LE(gMusicIntensity, 1.0f);
    }
    EXPECT_EQ(gMusicIntensity, 1.0f);

    for (int frame = 0; frame < 1200; ++frame) {
        StepMusicIntensity(0);
        ASSERT_GE(gMusicIntensity, 0.0f);
    }
    EXPECT_EQ(gMusicIntensity, 0.0f);
}

// The click (or the pad's A) that starts play from the splash screen starts the
// game's clock at 0, its own frame measuring nothing; nothing else touches it.
TEST(FrameClock, PlayStartsTheClockAtTheClick) {
    const struct {
        const char* name;
        bool splash, click, padA, started;
    } cases[] = {
        {"the click on the splash screen", true, true, false, true},
        {"the pad's A on the splash screen", true, false, true, true},
        {"the splash screen untouched", true, false, false, false},
        {"a click in play", false, true, false, false},
    };
    const std::uint8_t keys[128] = {};
    const bool splashBefore = gWorld.showSplash;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gWorld.showSplash = c.splash;
        ResetFrameClock();
        gElapsedMs = 0;
        TakeInputSnapshot(keys, 128, 0, 10, 10);
        TakePadSnapshot(sPadState{}, false);
        // Minutes on the splash screen, or of play, in frames of a second.
        for (unsigned ticks = 1000; ticks <= 341000; ticks += 1000) AdvanceFrameClock(ticks);
        ASSERT_EQ(gElapsedMs, 340000);
        TakeInputSnapshot(keys, 128, c.click ? 1 : 0, 10, 10);
        sPadState pad;
        pad.a = c.padA;
        TakePadSnapshot(pad, false);
        EXPECT_EQ(StartPlayClock(341016), c.started);
        // The click's frame measures nothing but the least step a frame takes.
        AdvanceFrameClock(341016);
        EXPECT_EQ(gFrameDelta, c.started ? 1 : 16);
        EXPECT_EQ(gElapsedMs, c.started ? 1 : 340016);
        AdvanceFrameClock(341032);
        EXPECT_EQ(gElapsedMs, c.started ? 17 : 340032);
    }
    gWorld.showSplash = splashBefore;
}

TEST(FrameClock, DeltaAndElapsed) {
    ResetFrameClock();
    gElapsedMs = 0;
    AdvanceFrameClock(1000);
    EXPECT_EQ(gFrameDelta, 0);  // the first frame measures nothing
    AdvanceFrameClock(1016);
    EXPECT_EQ(gFrameDelta, 16);
    EXPECT_EQ(gElapsedMs, 16);
    AdvanceFrameClock(1050);
    EXPECT_EQ(gFrameDelta, 34);
    EXPECT_EQ(gElapsedMs, 50);
    // A clock set back (the browser's ticks follow the wall clock) measures
    // the shortest step rather than running the game backwards, and goes on
    // from there; so does a clock that stood still: no frame of no time.
    AdvanceFrameClock(950);
    EXPECT_EQ(gFrameDelta, 1);
    EXPECT_EQ(gElapsedMs, 51);
    AdvanceFrameClock(966);
    EXPECT_EQ(gFrameDelta, 16);
    EXPECT_EQ(gElapsedMs, 67);
    AdvanceFrameClock(966);
    EXPECT_EQ(gFrameDelta, 1);
    EXPECT_EQ(gElapsedMs, 68);
    // A stall (a suspended machine) is the longest step a replay holds.
    AdvanceFrameClock(966 + 3600000);
    EXPECT_EQ(gFrameDelta, kReplayMaxFrameMs);
    AdvanceFrameClock(966 + 3600000 + 1000);
    EXPECT_EQ(gFrameDelta, 1000);
    // The ticks wrap after 49 days: still a step forward.
    AdvanceFrameClock(0xFFFFFFF0u);
    AdvanceFrameClock(0x10u);
    EXPECT_EQ(gFrameDelta, 32);
}

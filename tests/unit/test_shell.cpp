#include <gtest/gtest.h>

#include <SDL.h>

#include <sstream>

#include "app/frame.h"
#include "saves/replay_file.h"
#include "app/input.h"
#include "app/display.h"
#include "app/window_mode.h"
#include "game/constants.h"
#include "game/world.h"
#include "tests/support/bad_files.h"
#include "tests/support/files.h"

struct ResolutionCase {
    const char* name;
    const char* text;  // nullptr: no file
    bool fullscreen;
    int width;
    int height;
};

TEST(Resolution, ReadsTheFileAsWritten) {
    const ResolutionCase cases[] = {
        {"no file", nullptr, false, 1024, 768},
        {"windowed", "fullscreen:false:\nwidth:640\nheight:480\n", false, 640, 480},
        {"TRUE", "fullscreen:TRUE:\nwidth:800\nheight:600\n", true, 800, 600},
        {"true", "fullscreen:true:\nwidth:800\nheight:600", true, 800, 600},
        {"leading blank", "fullscreen: true:\nwidth:800\nheight:600\n", false, 800, 600},
        {"one capital", "fullscreen:True:\nwidth:800\nheight:600\n", false, 800, 600},
        {"no closing colon", "fullscreen:true\nwidth:640\nheight:480\n", false, 480, 768},
        {"bad width stops the rest", "fullscreen:false:\nwidth:abc\nheight:480\n", false, 1024, 768},
        {"number on the next line", "fullscreen:false:\nwidth:\n  900\nheight:\n700", false, 900, 700},
        {"empty file", "", false, 1024, 768},
    };
    for (const ResolutionCase& c : cases) {
        sResolution res;
        if (c.text != nullptr) {
            std::string path = TempDir() + "/resolution.vimt";
            WriteFile(path, c.text);
            ReadResolutionFile(path, res);
        } else {
            ReadResolutionFile(TempDir() + "/resolution.vimt", res);
        }
        EXPECT_EQ(res.fullscreen, c.fullscreen) << c.name;
        EXPECT_EQ(res.width, c.width) << c.name;
        EXPECT_EQ(res.height, c.height) << c.name;
    }
}

TEST(Resolution, OtherKindsOfFileReadAsMissing) {
    for (const BadFileKind& kind : BadFileKinds()) {
        if (kind.unreadableOnlyToOthers && RunningAsRoot()) continue;  // root reads it anyway
        const std::string path = TempDir() + "/resolution.vimt";
        WriteFile(path, "fullscreen:true:\nwidth:640\nheight:480\n");
        kind.make(path);
        sResolution res;
        ReadResolutionFile(path, res);
        EXPECT_FALSE(res.fullscreen) << kind.name;
        EXPECT_EQ(res.width, 1024) << kind.name;
        EXPECT_EQ(res.height, 768) << kind.name;
    }
}

TEST(Resolution, VideoFlags) {
    unsigned base = SDL_OPENGL | SDL_HWSURFACE | SDL_ASYNCBLIT | SDL_HWPALETTE | SDL_RESIZABLE;
    EXPECT_EQ(BuildVideoFlags(false, false, false), base);
    EXPECT_EQ(BuildVideoFlags(true, false, false), base | SDL_FULLSCREEN);
    EXPECT_EQ(BuildVideoFlags(false, true, true), base | SDL_HWACCEL);
}

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        TakeLatchedSnapshot(nullptr, 0, 0, 0, 0);  // no press left latched
        gKeys.clear();
        gPrevKeys.clear();
        gMouseDown = gPrevMouseDown = false;
        gWindowWidth = 1024;
        gWindowHeight = 768;
    }
    std::uint8_t keys[kKeyCount] = {};
    void Snap(unsigned buttons = 0, int x = 0, int y = 0) { TakeInputSnapshot(keys, kKeyCount, buttons, x, y); }
};

TEST_F(InputTest, NothingBeforeTheFirstSnapshot) {
    EXPECT_FALSE(IsKeyDown('w'));
    EXPECT_FALSE(IsKeyPressed('w'));
    EXPECT_FALSE(IsMouseDown());
    EXPECT_FALSE(IsMouseClicked());
}

TEST_F(InputTest, KeyPressedOnlyInTheFirstFrame) {
    keys['d'] = 1;
    Snap();  // held at start: the empty previous snapshot counts as not held
    EXPECT_TRUE(IsKeyDown('d'));
    EXPECT_TRUE(IsKeyPressed('d'));
    for (int frame = 0; frame < 3; ++frame) {
        Snap();
        EXPECT_TRUE(IsKeyDown('d'));
        EXPECT_FALSE(IsKeyPressed('d'));
    }
    keys['d'] = 0;
    Snap();
    EXPECT_FALSE(IsKeyDown('d'));
    keys['d'] = 1;
    Snap();
    EXPECT_TRUE(IsKeyPressed('d'));
}

TEST_F(InputTest, KeysBeyondTheSnapshotAreNotHeld) {
    TakeInputSnapshot(keys, 10, 0, 0, 0);
    EXPECT_FALSE(IsKeyDown(200));
    EXPECT_FALSE(IsKeyPressed(200));
}

TEST_F(InputTest, MouseClickOnlyWhenNoButtonWasHeld) {
    Snap(SDL_BUTTON(1));
    EXPECT_TRUE(IsMouseDown());
    EXPECT_TRUE(IsMouseClicked());
    Snap(SDL_BUTTON(1) | SDL_BUTTON(3));  // a second button joins
    EXPECT_TRUE(IsMouseDown());
    EXPECT_FALSE(IsMouseClicked());
    Snap(0);
    EXPECT_FALSE(IsMouseDown());
    Snap(SDL_BUTTON(3));
    EXPECT_TRUE(IsMouseClicked());
}

// A tap shorter than a frame: pressed and let go in the events between two
// snapshots. It is held for exactly one frame, then released.
TEST_F(InputTest, ATapBetweenTwoSnapshotsIsHeldForOneFrame) {
    struct TapCase {
        const char* what;
        void (*press)();
        bool (*held)();
        bool (*pressed)();
    };
    const TapCase cases[] = {
        {"key R", [] { LatchKeyPress('r'); }, [] { return IsKeyDown('r'); }, [] { return IsKeyPressed('r'); }},
        {"Escape", [] { LatchKeyPress(27); }, [] { return IsKeyDown(27); }, [] { return IsKeyPressed(27); }},
        {"left button", [] { LatchButtonPress(1); }, IsMouseDown, IsMouseClicked},
        {"right button", [] { LatchButtonPress(3); }, IsMouseDown, IsMouseClicked},
    };
    for (const TapCase& c : cases) {
        SCOPED_TRACE(c.what);
        TakeLatchedSnapshot(keys, 323, 0, 0, 0);
        EXPECT_FALSE(c.held());
        c.press();  // and released again: the devices report nothing held
        TakeLatchedSnapshot(keys, 323, 0, 0, 0);
        EXPECT_TRUE(c.held());
        EXPECT_TRUE(c.pressed());
        TakeLatchedSnapshot(keys, 323, 0, 0, 0);
        EXPECT_FALSE(c.held());
        EXPECT_FALSE(c.pressed());
        TakeLatchedSnapshot(keys, 323, 0, 0, 0);
        EXPECT_FALSE(c.held()) << "a tap counts once";
    }
}

// A press that lasts several frames is read from the devices as before.
TEST_F(InputTest, ALongPressIsUnchangedByTheLatch) {
    LatchKeyPress('d');
    LatchButtonPress(1);
    keys['d'] = 1;
    for (int frame = 0; frame < 3; ++frame) {
        TakeLatchedSnapshot(keys, 323, SDL_BUTTON(1), 0, 0);
        EXPECT_TRUE(IsKeyDown('d'));
        EXPECT_TRUE(IsMouseDown());
        EXPECT_EQ(IsKeyPressed('d'), frame == 0);
        EXPECT_EQ(IsMouseClicked(), frame == 0);
    }
    keys['d'] = 0;
    TakeLatchedSnapshot(keys, 323, 0, 0, 0);
    EXPECT_FALSE(IsKeyDown('d'));
    EXPECT_FALSE(IsMouseDown());
}

// The wheel's turns come as presses of buttons 4 and 5: no click. Keys the
// devices do not report, and codes out of range, are not held either.
TEST_F(InputTest, WheelTurnsAndUnknownKeysAreNotLatched) {
    TakeLatchedSnapshot(keys, 323, 0, 0, 0);
    LatchButtonPress(4);
    LatchButtonPress(5);
    LatchButtonPress(0);
    LatchButtonPress(40);
    LatchKeyPress(-1);
    LatchKeyPress(100000);
    LatchKeyPress(200);
    TakeLatchedSnapshot(keys, 10, 0, 0, 0);
    EXPECT_FALSE(IsMouseDown());
    EXPECT_FALSE(IsKeyDown(200));
    EXPECT_EQ(gKeys.size(), 10u);
    TakeLatchedSnapshot(keys, 323, 0, 0, 0);
    EXPECT_FALSE(IsKeyDown(200)) << "nothing is left latched for later";
}

TEST_F(InputTest, MouseFractionsAtTheCorners) {
    Snap(0, 0, 0);
    EXPECT_FLOAT_EQ(MouseX(), 0.0f);
    EXPECT_FLOAT_EQ(MouseY(), 1.0f);
    Snap(0, 1023, 767);
    EXPECT_NEAR(MouseX(), 1.0f, 0.002f);
    EXPECT_NEAR(MouseY(), 0.0f, 0.002f);
    gWindowWidth = 800;  // after a resize the fractions follow the new size
    gWindowHeight = 600;
    Snap(0, 400, 150);
    EXPECT_FLOAT_EQ(MouseX(), 0.5f);
    EXPECT_FLOAT_EQ(MouseY(), 0.75f);
}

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

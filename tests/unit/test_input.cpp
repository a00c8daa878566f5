// The input snapshot the game reads each frame: keys, presses, the mouse, and
// taps shorter than a frame.
#include <gtest/gtest.h>

#include <SDL.h>

#include "core/input.h"
#include "core/display.h"
#include "base/constants.h"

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

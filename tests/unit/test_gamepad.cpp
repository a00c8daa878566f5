// The pad's mapping: stick positions to ship and aim movement, the dead zone,
// the diagonal, the trigger's threshold, and how the pad shares the snapshot
// with the mouse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "app/shell.h"
#include "base/constants.h"
#include "core/gamepad.h"
#include "core/input.h"
#include "core/platform.h"
#include "game/world.h"

namespace {

sPadState Sticks(float lx, float ly, float rx = 0, float ry = 0) {
    sPadState pad;
    pad.leftX = lx;
    pad.leftY = ly;
    pad.rightX = rx;
    pad.rightY = ry;
    return pad;
}

struct sStickCase {
    const char* what;
    float x, y;            // stick
    float wantX, wantY;    // move vector; aim speed is this times its length times the top speed
};

const sStickCase kStickCases[] = {
    {"resting", 0, 0, 0, 0},
    {"inside the zone", 0.19f, 0, 0, 0},
    {"inside the zone, down", 0, -0.19f, 0, 0},
    // 0.19 on both axes is 0.27 long: beyond a zone on the length, inside one per axis.
    {"diagonal past the zone", 0.19f, 0.19f, 0.0607f, 0.0607f},
    {"just past the zone", 0.3f, 0, 0.125f, 0},
    {"half", 0.6f, 0, 0.5f, 0},
    {"full right", 1, 0, 1, 0},
    {"full down", 0, -1, 0, -1},
    // A corner reads longer than 1 on most pads: it is no faster than straight.
    {"corner", 1, 1, 0.7071f, 0.7071f},
    {"full diagonal", -0.7071f, 0.7071f, -0.7071f, 0.7071f},
};

TEST(PadMapping, LeftStickFliesAndRightStickAims) {
    for (const sStickCase& c : kStickCases) {
        SCOPED_TRACE(c.what);
        sPadInput in = MapPad(Sticks(c.x, c.y, c.x, c.y), false);
        EXPECT_NEAR(in.moveX, c.wantX, 1e-3);
        EXPECT_NEAR(in.moveY, c.wantY, 1e-3);
        EXPECT_LE(std::hypot(in.moveX, in.moveY), 1.0f + 1e-6f);
        // The aim's speed grows with the square of the tilt.
        const float tilt = std::hypot(c.wantX, c.wantY);
        EXPECT_NEAR(in.aimSpeedX, c.wantX * tilt * kPadAimTopSpeed, 0.5);
        EXPECT_NEAR(in.aimSpeedY, c.wantY * tilt * kPadAimTopSpeed, 0.5);
    }
}

TEST(PadMapping, TheDpadFliesAtFullTiltWithinTheSameLength) {
    sPadState pad;
    pad.dpadRight = true;
    sPadInput in = MapPad(pad, false);
    EXPECT_FLOAT_EQ(in.moveX, 1.0f);
    EXPECT_FLOAT_EQ(in.moveY, 0.0f);
    pad.dpadUp = true;
    in = MapPad(pad, false);
    EXPECT_NEAR(in.moveX, 0.7071f, 1e-4);
    EXPECT_NEAR(in.moveY, 0.7071f, 1e-4);
    // Against the stick: the pushes cancel.
    pad = Sticks(-1, 0);
    pad.dpadRight = true;
    in = MapPad(pad, false);
    EXPECT_FLOAT_EQ(in.moveX, 0.0f);
    EXPECT_EQ(in.aimSpeedX, 0.0f);
}

TEST(PadMapping, TriggerHoldsFromHalfWayAndLetsGoOnlyWhenMostlyUp) {
    struct {
        float trigger;
        bool wasHeld, shoulder, want;
    } cases[] = {
        {0.0f, false, false, false}, {0.49f, false, false, false}, {0.5f, false, false, true},
        {1.0f, false, false, true},  {0.31f, true, false, true},   {0.3f, true, false, false},
        {0.0f, true, false, false},  {0.0f, false, true, true},    {0.0f, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "trigger " << c.trigger << " was held " << c.wasHeld);
        sPadState pad;
        pad.rightTrigger = c.trigger;
        pad.rightShoulder = c.shoulder;
        EXPECT_EQ(MapPad(pad, c.wasHeld).chain, c.want);
    }
}

class PadInput : public testing::Test {
protected:
    void SetUp() override {
        gKeys.clear();
        gPrevKeys.clear();
        gMouseDown = gPrevMouseDown = false;
        gPad = gPrevPad = sPadInput{};
        gAimByPad = false;
        gWindowWidth = 1024;
        gWindowHeight = 768;
        world.player.acceleration = 1200;
        world.player.maxSpeed = 300;
        world.player.pos = Vec2f(500, 400);
        world.aim.pos = Vec2f(500, 400);
    }
    void TearDown() override {
        gPad = gPrevPad = sPadInput{};
        gAimByPad = false;
    }
    // One snapshot: no key, the mouse at (x, y) in window pixels, the pad as given.
    void Snap(const sPadState& pad, bool mouseMoved = false, unsigned buttons = 0, int x = 0, int y = 0) {
        TakeInputSnapshot(keys, kKeyCount, buttons, x, y);
        TakePadSnapshot(pad, mouseMoved);
    }
    // Steers for the given time in frames of 16 ms.
    void Steer(float seconds) {
        for (float t = 0; t < seconds; t += 0.016f) {
            gFrameSeconds = 0.016f;
            world.HandleKeys();
        }
    }
    std::uint8_t keys[kKeyCount] = {};
    sGameWorld world;
};

TEST_F(PadInput, StickTiltSetsTheShipsSpeedAlongEachAxis) {
    struct {
        const char* what;
        float x, y;
        float wantX, wantY;  // velocity after a second of steering
    } cases[] = {
        {"resting", 0.1f, -0.15f, 0, 0},
        {"full right", 1, 0, 300, 0},
        {"half left", -0.6f, 0, -150, 0},
        {"full up", 0, 1, 0, 300},
        {"corner", 1, -1, 212.1f, -212.1f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        world.player.velocity = Vec2f(0, 0);
        Snap(Sticks(c.x, c.y));
        Steer(1.0f);
        EXPECT_NEAR(world.player.velocity.x, c.wantX, 0.5);
        EXPECT_NEAR(world.player.velocity.y, c.wantY, 0.5);
    }
    // One frame of full tilt pushes as one frame of a held key does.
    world.player.velocity = Vec2f(0, 0);
    Snap(Sticks(1, 0));
    Steer(0.01f);
    EXPECT_NEAR(world.player.velocity.x, 1200 * 0.016f, 1e-3);
    // A ship the keys made faster is not held back by a small tilt.
    world.player.velocity = Vec2f(300, 0);
    Snap(Sticks(0.6f, 0));
    Steer(0.01f);
    EXPECT_FLOAT_EQ(world.player.velocity.x, 300);
}

TEST_F(PadInput, WhicheverMovedLastDrivesTheAim) {
    // The pointer at the playfield's (256, 576).
    Snap(sPadState{}, true, 0, 256, 192);
    gFrameSeconds = 0.1f;
    world.AimAtMouse();
    EXPECT_FLOAT_EQ(world.aim.pos.x, 256);
    EXPECT_FLOAT_EQ(world.aim.pos.y, 576);

    // The right stick takes over from there: full right for 0.1 s is 110 units.
    Snap(Sticks(0, 0, 1, 0), false, 0, 256, 192);
    EXPECT_TRUE(IsAimByPad());
    world.AimAtMouse();
    EXPECT_NEAR(world.aim.pos.x, 366, 0.01);
    EXPECT_FLOAT_EQ(world.aim.pos.y, 576);
    // A stick let go leaves the aim where it is, the pointer notwithstanding.
    Snap(sPadState{}, false, 0, 256, 192);
    world.AimAtMouse();
    EXPECT_NEAR(world.aim.pos.x, 366, 0.01);
    // Pushed against the arena's edge, it stays inside.
    for (int i = 0; i < 20; ++i) {
        Snap(Sticks(0, 0, 0, 1), false, 0, 256, 192);
        world.AimAtMouse();
    }
    EXPECT_FLOAT_EQ(world.aim.pos.y, 768);
    // The mouse moves: the aim is under the pointer again.
    Snap(sPadState{}, true, 0, 512, 384);
    EXPECT_FALSE(IsAimByPad());
    world.AimAtMouse();
    EXPECT_FLOAT_EQ(world.aim.pos.x, 512);
    EXPECT_FLOAT_EQ(world.aim.pos.y, 384);
}

TEST_F(PadInput, ButtonsAndAPadThatGoesAway) {
    sPadState pad;
    pad.rightTrigger = 1;
    pad.a = true;
    pad.start = true;
    Snap(pad);
    EXPECT_TRUE(IsChainHeld());
    EXPECT_TRUE(IsConfirmClicked());
    EXPECT_TRUE(IsPausePressed());
    Snap(pad);  // held on: no second press
    EXPECT_TRUE(IsChainHeld());
    EXPECT_FALSE(IsConfirmClicked());
    EXPECT_FALSE(IsPausePressed());
    // The mouse button and the trigger together: letting one go keeps the chain.
    Snap(pad, false, 1);
    pad.rightTrigger = 0;
    Snap(pad, false, 1);
    EXPECT_TRUE(IsChainHeld());
    // The pad goes away while the stick and trigger are pushed: all released,
    // once, and nothing more afterwards.
    Snap(Sticks(1, 1, 1, 1), false, 0);
    pad = Sticks(1, 1, 1, 1);
    pad.rightTrigger = 1;
    Snap(pad);
    Snap(sPadState{});
    EXPECT_FALSE(IsChainHeld());
    EXPECT_TRUE(WasChainHeld());
    EXPECT_EQ(PadMoveX(), 0.0f);
    EXPECT_EQ(PadAimSpeedX(), 0.0f);
    Snap(sPadState{});
    EXPECT_FALSE(WasChainHeld());
    EXPECT_FALSE(IsConfirmClicked());
    EXPECT_FALSE(IsPausePressed());
}

}  // namespace

namespace {

// The compatibility layer's hint is ours to give only while the player has not.
TEST(PadPlatform, AsksForTheControllerLayoutUnlessThePlayerChose) {
    const char* name = "SDL12COMPAT_USE_GAME_CONTROLLERS";
    unsetenv(name);
    PlatformPreparePads();
    ASSERT_NE(getenv(name), nullptr);
    EXPECT_STREQ(getenv(name), "1");
    setenv(name, "0", 1);
    PlatformPreparePads();
    EXPECT_STREQ(getenv(name), "0");
    unsetenv(name);
}

}  // namespace

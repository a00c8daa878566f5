// The ship under keys, mouse and pad, the arena's edges, the HUD's digits and
// the dots on the ship.
#include "tests/gl/play_test.h"

namespace {

TEST_F(PlayTest, ShipSteersDeceleratesAndStaysInTheArena) {
    // Moving at 300 with a deceleration of 600 it stops after about half a second.
    gWorld.player.pos = Vec2f(500, 400);
    gWorld.player.velocity = Vec2f(300, 0);
    Frames(26, 20);
    EXPECT_EQ(gWorld.player.velocity.x, 0.0f);
    float stopped = gWorld.player.pos.x;
    Frames(5);
    EXPECT_EQ(gWorld.player.pos.x, stopped);

    // Pushed against the left edge the ship sits at x = size with no x speed.
    Input(false, 900, 700, {'a'});
    Frames(200, 20);
    EXPECT_EQ(gWorld.player.pos.x, 40.0f);
    EXPECT_EQ(gWorld.player.velocity.x, 0.0f);

    // Each key caps the side it pushes toward, right after its own change.
    gFrameSeconds = 0.5f;
    gWorld.player.velocity = Vec2f(0, 0);
    gWorld.HandleKeys();
    EXPECT_EQ(gWorld.player.velocity.x, -300.0f);
    Input(false, 900, 700, {'w', 's'});
    gFrameSeconds = 0.02f;
    gWorld.player.velocity = Vec2f(0, 0);
    gWorld.HandleKeys();
    EXPECT_EQ(gWorld.player.velocity.y, 0.0f);  // W and S together cancel
}

TEST_F(PlayTest, RReloadsOnlyWithDReleased) {
    PutEnemy(1, Vec2f(800, 600));
    Input(false, 900, 700, {'r', 'd'});
    Frames(1);
    EXPECT_EQ(gWorld.enemiesInUse, 1);
    Input(false, 900, 700);
    Input(false, 900, 700, {'r'});
    Frames(1);
    EXPECT_EQ(gWorld.enemiesInUse, 0);
    EXPECT_EQ(gLevelFolder, "lvl1/");
}

TEST_F(PlayTest, AimFollowsTheMouse) {
    TakeInputSnapshot(nullptr, 0, 0, 1024, 0);
    gWorld.AimAtMouse();
    EXPECT_EQ(gWorld.aim.pos.x, 1024.0f);
    EXPECT_EQ(gWorld.aim.pos.y, 768.0f);
}

// The pad as a player uses it: the right stick sweeps the aim along a row of
// enemies with the trigger held, and letting the trigger go launches.
TEST_F(PlayTest, TheRightStickSweepsARowWithTheTriggerHeld) {
    PutEnemy(1, Vec2f(300, 300));
    PutEnemy(1, Vec2f(500, 300));
    PutEnemy(2, Vec2f(700, 300));
    PutEnemy(2, Vec2f(500, 600));  // off the row
    Input(false, 150, 300);
    TakePadSnapshot(sPadState{}, true);
    Frames(1);  // the aim starts under the pointer
    sPadState pad;
    pad.rightX = 1;
    pad.rightTrigger = 1;
    std::string out;
    while (gWorld.aim.pos.x < 800) {
        TakePadSnapshot(pad, false);
        out += Frames(1);
        ASSERT_LT(gElapsedMs, 10000) << "the aim did not cross the row";
    }
    EXPECT_FLOAT_EQ(gWorld.aim.pos.y, 300);
    EXPECT_EQ(Count(out, "collision\n"), 3);
    EXPECT_EQ(gWorld.enemies[3].chainOrder, 0);
    TakePadSnapshot(sPadState{}, false);
    out = Frames(1);
    EXPECT_EQ(Count(out, " is shot\n"), 3) << out;
    EXPECT_NE(out.find("enemy nr:2 in select chain 3 is shot"), std::string::npos) << out;
    EXPECT_EQ(gWorld.projectilesInUse, 3);
}

TEST(ArenaHelpers, OutsideOnlyAWholeMarginBeyondAnEdge) {
    EXPECT_TRUE(OutsideArena(Vec2f(-5, 100), 4));
    EXPECT_FALSE(OutsideArena(Vec2f(-5, 100), 5));
    EXPECT_TRUE(OutsideArena(Vec2f(1030, 100), 5));
    EXPECT_TRUE(OutsideArena(Vec2f(100, 780), 10));
    EXPECT_FALSE(OutsideArena(Vec2f(100, 777), 10));
    EXPECT_TRUE(OutsideArena(Vec2f(100, -11), 10));
}

TEST(LevelDisplay, PercentOfTheGoal) {
    EXPECT_EQ(LevelPercent(50, 200), 25);
    EXPECT_EQ(LevelPercent(-335, 1000), -33);
    EXPECT_EQ(LevelPercent(210, 200), 105);
    EXPECT_EQ(LevelPercent(7, 0), 100);
}

// Level 2 at 37 % of its goal of 200 with 123456 ms left: "2" at (64, 660),
// "37" from (64, 560) with the percent sign at (124, 560), and the time from
// (464, 460) at 30 % opacity; digits 32 by 64, read over black.
TEST_F(PlayTest, TheHudShowsLevelPercentAndTimeInDigits) {
    gWorld.levelIndex = 1;
    gWorld.score = 74;
    for (sDangerSpawn& s : gWorld.spawns) s.orbitRadius = 0;  // out of the time's way
    gElapsedMs = 300000 - 123456 - 16;
    ResetPlayfield();
    Frames(1);
    const struct {
        int x, y;
        Rgba colour;
    } pixels[] = {
        {64, 660, DigitColour('2')}, {49, 630, DigitColour('2')}, {64, 610, {0, 0, 0, 255}},
        {96, 660, {0, 0, 0, 255}},   {64, 560, DigitColour('3')}, {96, 560, DigitColour('7')},
        {130, 560, kPercent},        {130, 600, {0, 0, 0, 255}},  {447, 460, {0, 0, 0, 255}},
    };
    for (const auto& p : pixels) EXPECT_TRUE(NearColour(ReadBack(p.x, p.y), p.colour)) << p.x << "," << p.y;
    const std::string time = "123456";
    for (size_t i = 0; i < time.size(); ++i)
        EXPECT_TRUE(NearColour(ReadBack(464 + 32 * static_cast<int>(i), 460), Scaled(DigitColour(time[i]), 0.3f)))
            << "time digit " << i;
    EXPECT_TRUE(NearColour(ReadBack(464 + 32 * 6, 460), Rgba{0, 0, 0, 255}));
}

TEST_F(PlayTest, AttachedDotsSitOnRingsAndGrowIn) {
    gWorld.player.size = 40;
    gWorld.AddAttachedDots(41);
    EXPECT_EQ(gWorld.attachedDots[4].growDelay, 40);
    EXPECT_NEAR(gWorld.attachedDots[0].pos.x, 20.0f, 1e-4f);
    EXPECT_NEAR(gWorld.attachedDots[40].pos.x, 24.0f, 1e-4f);  // second ring: (dot + ship) / 2
    EXPECT_NEAR(gWorld.attachedDots[40].pos.y, 0.0f, 1e-4f);

    // Stored offsets and sizes never change while drawing, whatever the sway.
    Frames(1);
    EXPECT_EQ(gWorld.attachedDots[0].growth, 0.25f);
    EXPECT_EQ(gWorld.attachedDots[4].growth, 0.0f);  // still waiting out its delay
    gWorld.levelIndex = 3;
    Frames(4);
    EXPECT_EQ(gWorld.attachedDots[0].size, 8.0f);
    EXPECT_EQ(gWorld.attachedDots[0].growth, 1.0f);
    EXPECT_NEAR(gWorld.attachedDots[40].pos.x, 24.0f, 1e-4f);

    // A full pool drops the rest of a batch without a message.
    testing::internal::CaptureStdout();
    gWorld.AddAttachedDots(kAttachedDotPoolSize);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(gWorld.attachedDotsInUse, kAttachedDotPoolSize);
}

}  // namespace

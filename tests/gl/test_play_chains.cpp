// Chains of enemies taken with the aim and shot by the ship's projectiles: what
// they score, what they print and what the projectiles do.
#include "tests/gl/play_test.h"

#include <cmath>

namespace {

TEST_F(PlayTest, ThreeOfOneColourScoreTwentyOneEach) {
    gNoteQueue.clear();
    gRocketPending = gPowerUpPending = 0;
    PutEnemy(1, Vec2f(300, 300));
    PutEnemy(1, Vec2f(500, 300));
    PutEnemy(1, Vec2f(700, 300));
    std::string out;
    for (float x : {300.0f, 500.0f, 700.0f}) {
        Input(true, x, 300);
        out += Frames(1);
    }
    // Still held, away from them: each carries the marker and its order number
    // beside it, digits 16 by 32 at (0.8, -0.5) times its size of 30.
    Input(true, 900, 700);
    ResetPlayfield();
    out += Frames(1);
    const struct {
        int x;
        char order;
    } chained[] = {{300, '1'}, {500, '2'}, {700, '3'}};
    for (const auto& c : chained) {
        SCOPED_TRACE(c.order);
        EXPECT_TRUE(NearColour(ReadBack(c.x, 300), Sum(kEnemy, kMarker)));
        EXPECT_TRUE(NearColour(ReadBack(c.x + 24, 285), DigitColour(c.order)));
        EXPECT_TRUE(NearColour(ReadBack(c.x + 24, 305), Rgba{0, 0, 0, 255}));
    }
    Input(false, 900, 700);
    out += Frames(1);

    EXPECT_EQ(Count(out, "collision\n"), 3);
    EXPECT_EQ(gNoteQueue, (std::deque<int>{0, 1, 2}));  // the note climbs with the run
    EXPECT_EQ(gRocketPending, 3);
    EXPECT_NE(out.find("enemy nr:0 in select chain 1 is shot\n"), std::string::npos);
    EXPECT_NE(out.find("enemy nr:1 in select chain 2 is shot\n"), std::string::npos);
    EXPECT_NE(out.find("enemy nr:2 in select chain 3 is shot\n"), std::string::npos);
    ASSERT_EQ(gWorld.projectilesInUse, 3);
    for (int i = 0; i < 3; ++i) {
        const sPlayerProjectiles& p = gWorld.projectiles[i];
        EXPECT_EQ(p.chainLength, 3);
        EXPECT_EQ(p.targetIndex, i);
        EXPECT_EQ(gWorld.enemies[i].missileIndex, i);
        EXPECT_FALSE(gWorld.enemies[i].selectable);
        // They leave 1, 2 and 3 launch steps (100 ms) after the release; the release frame counts.
        EXPECT_EQ(p.launchDelay, (i + 1) * 100 - 16);
    }

    out = Frames(200);
    EXPECT_EQ(Count(out, "enemy colliding with outsent projectile\n"), 3);
    EXPECT_EQ(gWorld.score, 63);
    EXPECT_EQ(gWorld.attachedDotsInUse, 63);
    EXPECT_EQ(gPowerUpPending, 3);
    EXPECT_EQ(gWorld.enemiesInUse, 0);
    EXPECT_EQ(gWorld.projectilesInUse, 0);

    // The 63 dots, grown, shield the ship at (100, 100): all 40 of the first
    // ring at radius 20, the second ring (radius 24) from angle 0 to 22 steps of 9°.
    ResetPlayfield();
    Frames(1);
    auto dotAt = [](float radius, int step) {
        float a = 6.2831853f * step / 40;
        Rgba p = ReadBack(static_cast<int>(std::lround(100 + std::cos(a) * radius)),
                          static_cast<int>(std::lround(100 + std::sin(a) * radius)));
        return p.g >= kAttachedDot.g && p.b == 0;
    };
    for (int step = 0; step < 40; ++step) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(dotAt(20, step));
        // The second ring; the neighbours of its ends are left out, which its first and last dots reach.
        if (step <= 22) {
            EXPECT_TRUE(dotAt(27, step));
        } else if (step >= 24 && step <= 38) {
            EXPECT_FALSE(dotAt(27, step));
        }
        EXPECT_FALSE(dotAt(34, step));
    }
}

TEST_F(PlayTest, ColourChangeStepsTheNoteDownAndPushesTheRun) {
    PutEnemy(1, Vec2f(200, 300));
    PutEnemy(1, Vec2f(400, 300));
    PutEnemy(2, Vec2f(600, 300));
    PutEnemy(2, Vec2f(800, 300));
    std::vector<int> notes;
    for (float x : {200.0f, 400.0f, 600.0f, 800.0f}) {
        Input(true, x, 300);
        Frames(1);
        notes.push_back(gWorld.noteIndex);
        if (x == 600.0f) {
            ASSERT_EQ(gWorld.chainLengths.size(), 1u);
            EXPECT_EQ(gWorld.chainLengths.back(), 2);
        }
    }
    Input(false, 900, 700);
    Frames(1);
    EXPECT_EQ(notes, (std::vector<int>{1, 2, 1, 2}));
    ASSERT_EQ(gWorld.projectilesInUse, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(gWorld.projectiles[i].chainLength, 2);
}

TEST_F(PlayTest, ChainOfOneScoresOne) {
    PutEnemy(3, Vec2f(400, 400));
    Chain({Vec2f(400, 400)});
    EXPECT_TRUE(gWorld.chainLengths.empty());
    std::string out = Frames(100);
    EXPECT_EQ(Count(out, "enemy colliding with outsent projectile\n"), 1);
    EXPECT_EQ(gWorld.score, 1);
    EXPECT_EQ(gWorld.attachedDotsInUse, 1);
}

TEST_F(PlayTest, AnEnemyIsTakenOnceWhileTheAimStaysOnIt) {
    PutEnemy(1, Vec2f(400, 400));
    Input(true, 400, 400);
    std::string out = Frames(10);
    EXPECT_EQ(Count(out, "collision\n"), 1);
    EXPECT_EQ(gWorld.enemies[0].chainOrder, 1);
    EXPECT_EQ(gWorld.aim.selectCount, 1);
    // Once a missile is on its way the enemy cannot be taken again.
    gWorld.player.launchDelayStep = 100000;
    Input(false, 900, 700);
    Frames(1);
    Input(true, 400, 400);
    out = Frames(5);
    EXPECT_EQ(Count(out, "collision\n"), 0);
    EXPECT_EQ(gWorld.enemies[0].chainOrder, 0);
}

TEST_F(PlayTest, NoFreeProjectileLeavesTheEnemiesSelectable) {
    while (gWorld.projectilesInUse < kProjectilePoolSize) {
        sPlayerProjectiles& p = gWorld.projectiles[TakeSlot(gWorld.projectilesInUse, kProjectilePoolSize, nullptr)];
        p.inUse = true;
        p.targetIndex = -1;
    }
    PutEnemy(1, Vec2f(300, 300));
    PutEnemy(1, Vec2f(600, 300));
    std::string out = Chain({Vec2f(300, 300), Vec2f(600, 300)});
    EXPECT_EQ(Count(out, "ran out of player projectiles :(\n"), 2);
    EXPECT_EQ(Count(out, " is shot\n"), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(gWorld.enemies[i].selectable);
        EXPECT_EQ(gWorld.enemies[i].chainOrder, 0);
        EXPECT_EQ(gWorld.enemies[i].missileIndex, -1);
    }
}

TEST_F(PlayTest, AWaitingProjectileHitsAnEnemyOnTheShip) {
    gWorld.player.launchDelayStep = 100000;
    gWorld.player.pos = Vec2f(400, 400);
    PutEnemy(2, Vec2f(400, 400));
    std::string out = Chain({Vec2f(400, 400)});
    EXPECT_EQ(Count(out, "enemy colliding with outsent projectile\n"), 1);
    EXPECT_EQ(gWorld.score, 1);
    EXPECT_EQ(gWorld.projectilesInUse, 0);
    // Exactly on its target the projectile has no direction and does not move.
    EXPECT_EQ(gWorld.projectiles[0].pos.x, 400.0f);
    EXPECT_EQ(gWorld.projectiles[0].pos.y, 400.0f);
}

TEST_F(PlayTest, AHitOnAnEnemyNoLongerInPlayScoresAndKeepsThePoolSound) {
    PutEnemy(1, Vec2f(700, 600));
    Chain({Vec2f(700, 600)});
    ASSERT_EQ(gWorld.projectilesInUse, 1);
    gWorld.ClearEnemiesAndDangerDots();  // as at a level advance
    std::string out = Frames(200);
    EXPECT_EQ(Count(out, "enemy colliding with outsent projectile\n"), 1);
    EXPECT_EQ(gWorld.score, 1);
    EXPECT_EQ(gWorld.enemiesInUse, 0);
    EXPECT_EQ(gWorld.projectilesInUse, 0);
    EXPECT_EQ(gWorld.enemies[0].missileIndex, -1);
}

}  // namespace

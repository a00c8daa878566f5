// Enemies and their spawns: bursts, bounces, waves and pools that are full.
#include "tests/gl/play_test.h"

#include <climits>
#include <cmath>

namespace {

TEST_F(PlayTest, ABurstOfFourFliesAlongTheAxes) {
    int slot = PutEnemy(1, Vec2f(500, 400));
    gWorld.enemies[slot].fireTimer = 1;
    Frames(1);
    ASSERT_EQ(gWorld.dangerDotsInUse, 4);
    const float expected[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(gWorld.dangerDots[i].direction.x, expected[i][0], 1e-6f);
        EXPECT_NEAR(gWorld.dangerDots[i].direction.y, expected[i][1], 1e-6f);
        EXPECT_EQ(gWorld.dangerDots[i].color, 1);
        EXPECT_EQ(gWorld.dangerDots[i].texture, "dot1.png");
    }
    EXPECT_EQ(gWorld.enemies[slot].fireTimer, 100000);
}

TEST_F(PlayTest, AbsurdTimingsNeitherWrapNorRelease) {
    int slot = PutEnemy(1, Vec2f(500, 400));
    sEnemy& e = gWorld.enemies[slot];
    e.fireTimer = 1;
    e.fireIntervalMin = INT_MIN;
    e.fireIntervalRange = 0;
    e.burstMin = -5;
    e.burstRange = 0;
    for (sDangerSpawn& s : gWorld.spawns) {
        s.waveTimer = 1;
        s.waveIntervalMin = INT_MIN;
        s.waveSizeMin = 0;
        s.waveSizeRange = -3;
    }
    gWorld.spawnPause = 0;
    Frames(3);
    EXPECT_EQ(gWorld.dangerDotsInUse, 0);
    EXPECT_EQ(gWorld.enemiesInUse, 1);
    EXPECT_EQ(e.fireTimer, -1000000000);  // due again every frame, never wrapping
}

TEST_F(PlayTest, EnemiesBounceOffEdgesAndCorners) {
    int right = PutEnemy(1, Vec2f(1020, 400));
    int corner = PutEnemy(2, Vec2f(1020, 765));
    for (int slot : {right, corner}) gWorld.enemies[slot].speed = 100;
    gWorld.enemies[right].velocity = Vec2f(1, 0);
    gWorld.enemies[corner].velocity = Vec2f(1, 1);
    Frames(1, 100);
    const sEnemy& r = gWorld.enemies[right];
    EXPECT_EQ(r.pos.x, 1024 - 30.0f);
    EXPECT_EQ(r.velocity.x, -1.0f);
    EXPECT_GE(r.velocity.y, -0.5f);
    EXPECT_LE(r.velocity.y, 0.49f);
    const sEnemy& c = gWorld.enemies[corner];
    EXPECT_EQ(c.pos.x, 1024 - 30.0f);
    EXPECT_EQ(c.pos.y, 768 - 30.0f);
    EXPECT_LT(c.velocity.x, 0.0f);
    EXPECT_LT(c.velocity.y, 0.0f);
}

TEST_F(PlayTest, WavesFillTheFreeSlotsAndReportTheRest) {
    std::string out = ReleaseWaves(15);
    EXPECT_EQ(gWorld.enemiesInUse, kEnemyPoolSize);
    EXPECT_EQ(Count(out, "ran out of enemies :(\n"), 45 - kEnemyPoolSize);
    for (int i = 0; i < kEnemyPoolSize; ++i) {
        const sEnemy& e = gWorld.enemies[i];
        EXPECT_TRUE(e.inUse);
        EXPECT_EQ(e.texture, "enemy" + std::to_string(e.color) + ".png");
        EXPECT_GE(e.velocity.x, -0.5f);
        EXPECT_LE(e.velocity.x, 0.49f);
    }
    EXPECT_EQ(gWorld.enemies[0].color, 1);
    EXPECT_EQ(gWorld.enemies[39].color, 3);
}

// A hostile size is tried once per slot of the pool at most: the first spawn
// fills the enemy pool, the other two report each of its slots once; then the
// first enemy fills the danger-dot pool and each other one reports its slots once.
TEST_F(PlayTest, HostileWaveAndBurstSizesTryEachSlotOnce) {
    std::string out = ReleaseWaves(1000000000);
    ASSERT_EQ(gWorld.enemiesInUse, kEnemyPoolSize);
    EXPECT_EQ(Count(out, "ran out of enemies :(\n"), 2 * kEnemyPoolSize);
    EXPECT_EQ(Count(out, "\n"), 2 * kEnemyPoolSize);

    gWorld.spawnPause = 1000000;
    for (sEnemy& e : gWorld.enemies) {
        e.fireTimer = 1;
        e.burstMin = 1000000000;
        e.burstRange = 1;
    }
    // A missing image says so on its first load in the binary, maybe in an
    // earlier test: that line is not counted here.
    testing::internal::CaptureStdout();
    for (const char* name : {"dot.png", "dot1.png", "dot2.png", "dot3.png"}) GetTexture(name);
    testing::internal::GetCapturedStdout();
    out = Frames(1);
    EXPECT_EQ(gWorld.dangerDotsInUse, kDangerDotPoolSize);
    EXPECT_EQ(Count(out, "ran out of bullets :(\n"), (kEnemyPoolSize - 1) * kDangerDotPoolSize);
    EXPECT_EQ(Count(out, "\n"), (kEnemyPoolSize - 1) * kDangerDotPoolSize);
}

TEST_F(PlayTest, SpawnPauseStopsWavesButNotTheOrbitOrRecolouring) {
    gWorld.spawnPause = 5000;
    for (sDangerSpawn& s : gWorld.spawns) s.waveTimer = 1;
    Frames(1);
    EXPECT_EQ(gWorld.enemiesInUse, 0);
    EXPECT_EQ(gWorld.spawns[0].waveTimer, 1);
    const sDangerSpawn& s = gWorld.spawns[1];
    float theta = 2.1f + gElapsedMs * 0.0001f * s.orbitSpeed;
    EXPECT_NEAR(s.pos.x, 512 + std::sin(theta) * 250, 0.01);
    gWorld.player.pos = s.pos;
    gWorld.player.velocity = Vec2f(0, 0);
    gElapsedMs -= 16;  // the spawn comes back to the same place
    Frames(1);
    EXPECT_EQ(gWorld.player.color, 2);
}

}  // namespace

#include <gtest/gtest.h>

#include "tools/autoplay/players.h"

namespace {

const int kFrame = 16;

// A world with full pools and nothing in play; the ship waits in the middle and
// the spawns are out of the way.
class Players : public testing::Test {
protected:
    void SetUp() override {
        w = sGameWorld();
        w.showSplash = false;
        w.enemies.resize(kEnemyPoolSize);
        for (sEnemy& e : w.enemies) e.inUse = false;
        w.dangerDots.resize(kDangerDotPoolSize);
        w.spawns.resize(kSpawnCount);
        for (sDangerSpawn& s : w.spawns) s.pos = Vec2f(-2000, -2000);
        w.player.pos = Vec2f(512, 384);
        w.player.size = 44;
        w.player.radius = 14;
        w.player.maxSpeed = 380;
        w.aim.radius = 44;
    }

    sEnemy& AddEnemy(int color, Vec2f pos) {
        sEnemy& e = w.enemies[TakeSlot(w.enemiesInUse, kEnemyPoolSize, nullptr)];
        e.inUse = true;
        e.selectable = true;
        e.chainOrder = 0;
        e.color = color;
        e.radius = 22;
        e.pos = pos;
        return e;
    }

    void AddDot(Vec2f pos, Vec2f direction, float speed = 100) {
        sDangerDot& d = w.dangerDots[TakeSlot(w.dangerDotsInUse, kDangerDotPoolSize, nullptr)];
        d.inUse = true;
        d.pos = pos;
        d.direction = direction;
        d.speed = speed;
    }

    sGameWorld w;
};

TEST_F(Players, ThreatsAreDotsOnACourseThatPassesTheShip) {
    struct Case {
        const char* what;
        Vec2f pos, direction;
        bool threat;
    } cases[] = {
        {"straight at it", {412, 384}, {1, 0}, true},
        {"passing 30 units off", {412, 354}, {1, 0}, true},
        {"passing 60 units off", {412, 324}, {1, 0}, false},
        {"going away", {412, 384}, {-1, 0}, false},
        {"too far to matter yet", {212, 384}, {1, 0}, false},
    };
    for (const Case& c : cases) {
        SetUp();
        AddDot(c.pos, c.direction);
        EXPECT_EQ(NearestThreat(w, 1.5f, 40.0f), c.threat ? 0 : -1) << c.what;
    }
    SetUp();
    AddDot({412, 384}, {1, 0});
    AddDot({512, 444}, {0, -1});
    AddDot({512, 300}, {0, -1});  // already past the ship
    EXPECT_EQ(NearestThreat(w, 1.5f, 40.0f), 1);
}

TEST_F(Players, SteadyStepsOutOfTheLineOfTheNearestDot) {
    // The ship a little above the dot's line goes up, a little below goes down.
    AddDot({412, 380}, {1, 0});
    sSteadyPlayer bot;
    sBotInput in = SteadyStep(bot, w, kFrame);
    EXPECT_TRUE(in.up);
    EXPECT_FALSE(in.down);

    SetUp();
    AddDot({412, 388}, {1, 0});
    in = SteadyStep(bot, w, kFrame);
    EXPECT_TRUE(in.down);
    EXPECT_FALSE(in.up);

    // With the wall just above, it goes the other way.
    SetUp();
    w.player.pos = Vec2f(512, 768 - 60);
    AddDot({412, 768 - 64}, {1, 0});
    in = SteadyStep(bot, w, kFrame);
    EXPECT_TRUE(in.down);
    EXPECT_FALSE(in.up);
}

TEST_F(Players, SteadyChainsOneColourNearestFirstThenWaitsForItsProjectiles) {
    sSteadyPlayer bot;
    bot.aim = Vec2f(100, 100);
    AddEnemy(1, {300, 600});
    AddEnemy(2, {150, 150});
    AddEnemy(2, {700, 150});
    for (int i = 0; i < 30; ++i) EXPECT_FALSE(SteadyStep(bot, w, kFrame).button) << "two of a colour are not a chain";

    sEnemy& far = AddEnemy(1, {900, 600});
    sEnemy& near = AddEnemy(1, {200, 500});
    sEnemy& middle = AddEnemy(1, {450, 650});
    // It brings the aim over the nearest blue before pressing.
    sBotInput in;
    int frames = 0;
    do {
        in = SteadyStep(bot, w, kFrame);
    } while (!in.button && ++frames < 100);
    ASSERT_TRUE(in.button);
    EXPECT_LT((in.aim - near.pos).Length(), 20.0f);
    near.chainOrder = 1;  // what the game does with an enemy under the held aim

    // Then on to the other blues, the nearer first, holding the button.
    sEnemy* order[] = {&w.enemies[0], &middle, &far};
    for (int k = 0; k < 3; ++k) {
        frames = 0;
        do {
            in = SteadyStep(bot, w, kFrame);
            ASSERT_TRUE(in.button);
        } while ((in.aim - order[k]->pos).Length() > 1.0f && ++frames < 100);
        EXPECT_LT(frames, 100) << "blue " << k + 2 << " of the chain not reached";
        order[k]->chainOrder = k + 2;
    }
    EXPECT_FALSE(SteadyStep(bot, w, kFrame).button) << "released once every blue is in the chain";

    // Its projectiles in flight: no new chain, however many enemies wait.
    for (sEnemy& e : w.enemies) e.chainOrder = 0;
    w.projectilesInUse = 4;
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(SteadyStep(bot, w, kFrame).button);
    w.projectilesInUse = 0;
    frames = 0;
    while (!SteadyStep(bot, w, kFrame).button && ++frames < 100) {
    }
    EXPECT_LT(frames, 100);
}

TEST_F(Players, CasualActsOnWhatItSawAReactionTimeAgoAndNeverMoves) {
    sCasualPlayer bot;
    AddEnemy(2, {900, 384});
    AddDot({412, 384}, {1, 0});  // coming straight at the ship
    int frame = 0;
    sBotInput in;
    for (; frame < 300 / kFrame; ++frame) {
        in = CasualStep(bot, w, kFrame);
        EXPECT_FALSE(in.button) << "frame " << frame;
        EXPECT_EQ(in.aim.x, 512.0f) << "frame " << frame;
    }
    for (; frame < 300 / kFrame + 3; ++frame) in = CasualStep(bot, w, kFrame);
    EXPECT_TRUE(in.button);
    EXPECT_GT(in.aim.x, 512.0f);

    // The enemy goes elsewhere: for a reaction time the aim still heads for where it was.
    w.enemies[0].pos = Vec2f(512, 700);
    for (int k = 0; k < 300 / kFrame - 1; ++k) {
        in = CasualStep(bot, w, kFrame);
        EXPECT_EQ(in.aim.y, 384.0f) << "frame " << k << " after the move";
        EXPECT_FALSE(in.up || in.down || in.left || in.right);
    }
    for (int k = 0; k < 3; ++k) in = CasualStep(bot, w, kFrame);
    EXPECT_GT(in.aim.y, 384.0f);
    EXPECT_FALSE(in.up || in.down || in.left || in.right);
}

}  // namespace

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/world.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// A world with every pool at its full size; each element is marked by its slot
// in its size field, and the first inUse of each pool are in play.
sGameWorld MakeWorld(int inUse) {
    sGameWorld w;
    w.enemies.resize(kEnemyPoolSize);
    w.projectiles.resize(kProjectilePoolSize);
    w.dangerDots.resize(kDangerDotPoolSize);
    w.attachedDots.resize(kAttachedDotPoolSize);
    auto mark = [inUse](auto& pool, int& count) {
        for (size_t i = 0; i < pool.size(); ++i) {
            pool[i].size = static_cast<float>(i);
            pool[i].inUse = static_cast<int>(i) < inUse;
        }
        count = inUse;
    };
    mark(w.enemies, w.enemiesInUse);
    mark(w.projectiles, w.projectilesInUse);
    mark(w.dangerDots, w.dangerDotsInUse);
    mark(w.attachedDots, w.attachedDotsInUse);
    return w;
}

// Which record each slot holds, by its mark.
template <typename T>
std::vector<int> Marks(const std::vector<T>& pool, int n) {
    std::vector<int> marks;
    for (int i = 0; i < n; ++i) marks.push_back(static_cast<int>(pool[i].size));
    return marks;
}

// The four frees, each with its pool's count and marks.
struct PoolCase {
    const char* name;
    void (sGameWorld::*free)(int);
    int sGameWorld::*count;
    std::vector<int> (*marks)(const sGameWorld&);
    const char* emptyLine;
};

const PoolCase kPools[] = {
    {"enemies", &sGameWorld::FreeEnemy, &sGameWorld::enemiesInUse,
     [](const sGameWorld& w) { return Marks(w.enemies, 5); }, ""},
    {"projectiles", &sGameWorld::FreeProjectile, &sGameWorld::projectilesInUse,
     [](const sGameWorld& w) { return Marks(w.projectiles, 5); }, ""},
    {"danger dots", &sGameWorld::FreeDangerDot, &sGameWorld::dangerDotsInUse,
     [](const sGameWorld& w) { return Marks(w.dangerDots, 5); }, "lol. We ran out of bullets!\n"},
    {"attached dots", &sGameWorld::FreeAttachedDot, &sGameWorld::attachedDotsInUse,
     [](const sGameWorld& w) { return Marks(w.attachedDots, 5); }, "lol. We ran out of bullets!\n"},
};

TEST(Pools, TakeSlotHandsOutTheNextElementOrReportsExhaustion) {
    const struct {
        int inUse, size;
        const char* line;
        int slot, after;
        std::string printed;
    } cases[] = {
        {0, 40, "ran out of enemies :(", 0, 1, ""},
        {39, 40, "ran out of enemies :(", 39, 40, ""},
        {40, 40, "ran out of enemies :(", -1, 40, "ran out of enemies :(\n"},
        {1000, 1000, "ran out of bullets :(", -1, 1000, "ran out of bullets :(\n"},
        {3000, 3000, nullptr, -1, 3000, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inUse);
        int inUse = c.inUse;
        CaptureStdout();
        int slot = TakeSlot(inUse, c.size, c.line);
        EXPECT_EQ(GetCapturedStdout(), c.printed);
        EXPECT_EQ(slot, c.slot);
        EXPECT_EQ(inUse, c.after);
    }
}

TEST(Pools, FreeMovesTheLastElementInPlaceIntoTheGap) {
    const struct {
        int inUse, freed;
        std::vector<int> marks;  // slots 0..4 afterwards
        int after;
    } cases[] = {
        {3, 0, {2, 1, 0, 3, 4}, 2},  // the freed one sits just past the elements in play
        {3, 1, {0, 2, 1, 3, 4}, 2},
        {3, 2, {0, 1, 2, 3, 4}, 2},  // the last one in play: only the count falls
        {1, 0, {0, 1, 2, 3, 4}, 0},
        // Not in play (at or past the count, or negative): nothing changes.
        {3, 3, {0, 1, 2, 3, 4}, 3},
        {3, 4, {0, 1, 2, 3, 4}, 3},
        {3, -1, {0, 1, 2, 3, 4}, 3},
        {3, 100000, {0, 1, 2, 3, 4}, 3},
    };
    for (const PoolCase& pool : kPools) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(pool.name) + " in use " + std::to_string(c.inUse) + " free " +
                         std::to_string(c.freed));
            sGameWorld w = MakeWorld(c.inUse);
            CaptureStdout();
            (w.*pool.free)(c.freed);
            EXPECT_EQ(GetCapturedStdout(), "");
            EXPECT_EQ(pool.marks(w), c.marks);
            EXPECT_EQ(w.*pool.count, c.after);
        }
    }
    // The record that left play keeps its flag down in its new slot.
    sGameWorld w = MakeWorld(3);
    w.enemies[0].inUse = false;
    w.FreeEnemy(0);
    EXPECT_TRUE(w.enemies[0].inUse);
    EXPECT_TRUE(w.enemies[1].inUse);
    EXPECT_FALSE(w.enemies[2].inUse);
    // A dot is marked out of play as it leaves, whatever its caller did: the
    // dots' updates look only at the slots in play.
    w.FreeAttachedDot(0);
    EXPECT_TRUE(w.attachedDots[0].inUse);
    EXPECT_TRUE(w.attachedDots[1].inUse);
    EXPECT_FALSE(w.attachedDots[2].inUse);
    EXPECT_EQ(Marks(w.attachedDots, 3), (std::vector<int>{2, 1, 0}));
    w.FreeDangerDot(0);
    EXPECT_TRUE(w.dangerDots[0].inUse);
    EXPECT_TRUE(w.dangerDots[1].inUse);
    EXPECT_FALSE(w.dangerDots[2].inUse);
    EXPECT_EQ(Marks(w.dangerDots, 3), (std::vector<int>{2, 1, 0}));
}

TEST(Pools, FreeOnAnEmptyPoolChangesNothing) {
    for (const PoolCase& pool : kPools) {
        for (int count : {0, -2, 5000}) {  // none in play, or a count the pool cannot hold
            SCOPED_TRACE(std::string(pool.name) + " count " + std::to_string(count));
            sGameWorld w = MakeWorld(0);
            w.*pool.count = count;
            CaptureStdout();
            (w.*pool.free)(0);
            EXPECT_EQ(GetCapturedStdout(), pool.emptyLine);
            EXPECT_EQ(w.*pool.count, count);
            EXPECT_EQ(pool.marks(w), (std::vector<int>{0, 1, 2, 3, 4}));
        }
    }
}

TEST(Pools, LinksFollowTheMovedElement) {
    // The enemy in the last slot has a missile on its way; freeing slot 1 moves it there.
    sGameWorld w = MakeWorld(4);
    w.enemies[3].missileIndex = 7;
    w.projectiles[7].targetIndex = 3;
    w.enemies[1].inUse = false;
    CaptureStdout();
    w.FreeEnemy(1);
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(w.enemies[1].missileIndex, 7);
    EXPECT_EQ(w.projectiles[7].targetIndex, 1);

    // The other way: the moved projectile's target learns its new slot.
    w = MakeWorld(4);
    w.projectiles[3].targetIndex = 12;
    w.enemies[12].missileIndex = 3;
    w.projectiles[0].inUse = false;
    w.FreeProjectile(0);
    EXPECT_EQ(w.projectiles[0].targetIndex, 12);
    EXPECT_EQ(w.enemies[12].missileIndex, 0);

    // Freeing the last element in play (its own link cut) changes no link.
    w = MakeWorld(4);
    w.enemies[2].missileIndex = 5;
    w.projectiles[5].targetIndex = 2;
    w.FreeEnemy(3);
    EXPECT_EQ(w.enemiesInUse, 3);
    EXPECT_EQ(w.projectiles[5].targetIndex, 2);
    EXPECT_EQ(w.enemies[2].missileIndex, 5);
}

TEST(Pools, LinkOutsideTheOtherPoolIsReportedAndLeft) {
    for (int bad : {-2, kProjectilePoolSize, 1000}) {
        SCOPED_TRACE(bad);
        sGameWorld w = MakeWorld(3);
        w.enemies[2].missileIndex = bad;
        CaptureStdout();
        w.FreeEnemy(0);
        EXPECT_EQ(GetCapturedStdout(), "swapping of homing missile failed index test\n");
        EXPECT_EQ(w.enemies[0].missileIndex, bad);  // moved all the same
        EXPECT_EQ(w.enemiesInUse, 2);
        for (const sPlayerProjectiles& p : w.projectiles) EXPECT_EQ(p.targetIndex, -1);
    }
    for (int bad : {-5, kEnemyPoolSize}) {
        SCOPED_TRACE(bad);
        sGameWorld w = MakeWorld(2);
        w.projectiles[1].targetIndex = bad;
        CaptureStdout();
        w.FreeProjectile(0);
        EXPECT_EQ(GetCapturedStdout(), "swapping of homing missile failed index test\n");
        EXPECT_EQ(w.projectiles[0].targetIndex, bad);
        EXPECT_EQ(w.projectilesInUse, 1);
        for (const sEnemy& e : w.enemies) EXPECT_EQ(e.missileIndex, -1);
    }
}

TEST(Pools, ClearEnemiesAndDangerDotsKeepsProjectilesAndAttachedDots) {
    sGameWorld w = MakeWorld(10);
    w.projectiles[2].targetIndex = 4;
    w.enemies[4].missileIndex = 2;
    w.ClearEnemiesAndDangerDots();
    EXPECT_EQ(w.enemiesInUse, 0);
    EXPECT_EQ(w.dangerDotsInUse, 0);
    for (const sEnemy& e : w.enemies) EXPECT_FALSE(e.inUse);
    for (const sDangerDot& d : w.dangerDots) EXPECT_FALSE(d.inUse);
    EXPECT_EQ(w.projectilesInUse, 10);
    EXPECT_EQ(w.attachedDotsInUse, 10);
    EXPECT_TRUE(w.projectiles[9].inUse);
    EXPECT_TRUE(w.attachedDots[9].inUse);
    EXPECT_EQ(w.projectiles[2].targetIndex, 4);
    EXPECT_EQ(w.enemies[4].missileIndex, 2);
}

}  // namespace

/*
 * Puts the global world into one fixed, crowded state for measuring frames. Every enemy, danger
 * dot and projectile slot is taken and laid out at zero speed or with a very long delay, and the
 * attached dots are added fully grown. Input and clock are then set to fixed values. It takes as
 * many slots as each pool holds, so the pools should be empty when it is called.
 */
#include "bench/full_load.h"

#include <cstdint>

#include "app/frame.h"
#include "app/input.h"
#include "game/constants.h"
#include "game/world.h"

void FillWorldToFullLoad() {
    sGameWorld& w = gWorld;
    w.showSplash = false;
    w.levelIndex = 1;  // a level with sway
    w.levelTransition = false;
    w.score = 0;
    w.spawnPause = 1 << 30;
    w.player.pos = Vec2f(512, 60);
    w.player.velocity = Vec2f(0, 0);

    for (int i = 0; i < kEnemyPoolSize; ++i) {
        int slot = TakeSlot(w.enemiesInUse, kEnemyPoolSize, nullptr);
        sEnemy& e = w.enemies[slot];
        e.color = i % 3 + 1;
        e.ApplyColorTexture();
        e.inUse = true;
        e.selectable = true;
        // Rows of ten: i = 23 stands at x = 80 + 3 * 95 = 365, y = 250 + 2 * 120 = 490.
        e.pos = Vec2f(80.0f + (i % 10) * 95.0f, 250.0f + (i / 10) * 120.0f);
        e.velocity = Vec2f(0, 0);
        e.speed = 0;
        e.fireTimer = 1 << 30;
        // The first ten enemies form the chain, in order 1 to 10; 0 leaves the others out.
        e.chainOrder = i < 10 ? i + 1 : 0;
        e.missileIndex = -1;
    }
    for (int i = 0; i < kDangerDotPoolSize; ++i) {
        int slot = TakeSlot(w.dangerDotsInUse, kDangerDotPoolSize, nullptr);
        sDangerDot& d = w.dangerDots[slot];
        d.color = i % 3 + 1;
        d.ApplyColorTexture();
        d.inUse = true;
        d.pos = Vec2f(20.0f + (i % 50) * 20.0f, 220.0f + (i / 50) * 25.0f);
        d.direction = Vec2f(1, 0);
        d.speed = 0;
    }
    for (int i = 0; i < kProjectilePoolSize; ++i) {
        int slot = TakeSlot(w.projectilesInUse, kProjectilePoolSize, nullptr);
        sPlayerProjectiles& p = w.projectiles[slot];
        p.inUse = true;
        p.targetIndex = i % kEnemyPoolSize;
        p.launchDelay = 1 << 30;
        p.pos = w.player.pos;
    }
    w.AddAttachedDots(kAttachedDotPoolSize);
    for (sAttachedDot& dot : w.attachedDots) {
        dot.growDelay = 0;
        dot.growth = 1.0f;
    }

    // The button is held with the aim on a chained enemy, so nothing new is taken.
    std::uint8_t keys[kKeyCount] = {};
    const sEnemy& held = w.enemies[0];
    // Screen y is measured from the other edge than world y, hence the subtraction.
    int x = static_cast<int>(held.pos.x), y = static_cast<int>(kArenaHeight - held.pos.y);
    TakeInputSnapshot(keys, kKeyCount, 1, x, y);
    // The second, equal snapshot makes the button one already down before, not one just pressed.
    TakeInputSnapshot(keys, kKeyCount, 1, x, y);

    gElapsedMs = 100000;
    gFrameDelta = 16;
}

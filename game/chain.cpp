// The selection chain built with the mouse button or the pad's trigger, and
// the homing projectiles it releases.
// Their diagnostic lines are the game's fixed output; keep them word for word.
#include <GL/glew.h>

#include <iostream>

#include "audio/audio.h"
#include "core/clock.h"
#include "core/controls.h"
#include "game/world.h"
#include "render/digits.h"
#include "render/draw.h"
#include "render/texture.h"

// The diagnostic lines of the chain and the pools are the game's fixed output:
// tools/autoplay counts hits by them; keep them word for word.
void sGameWorld::UpdateEnemyChain(int slot, sEnemy& enemy) {
    // Release: runs for every enemy in play while the button is up.
    if (!IsChainHeld()) {
        // The release reaches each enemy in its own call. An enemy's place is kept in its
        // chainOrder, so resetting aim.selectCount below does not disturb the chained enemies
        // still to be visited.
        if (enemy.chainOrder != 0 && enemy.selectable) {
            std::cout << "enemy nr:" << slot << " in select chain " << enemy.chainOrder << " is shot" << std::endl;
            int m = TakeSlot(projectilesInUse, static_cast<int>(projectiles.size()), "ran out of player projectiles :(");
            if (m >= 0) {
                sPlayerProjectiles& p = projectiles[m];
                // Shots leave in the order of selection: with a launchDelayStep of 100 the third
                // enemy's shot waits 300.
                p.launchDelay = enemy.chainOrder * player.launchDelayStep;
                p.inUse = true;
                p.targetIndex = slot;
                p.pos = player.pos;
                p.speed = p.startSpeed;
                p.chainLength = chainLength;
                enemy.missileIndex = m;
                // Keeps the enemy from being selected again while its shot is under way; the hit
                // sets it back. Without a free projectile this is not reached, and the enemy can
                // be chained anew.
                enemy.selectable = false;
                QueueRocketSound();
            }
        }
        enemy.chainOrder = 0;
        aim.selectCount = 0;
        if (chainLength >= 2) chainLengths.push_back(chainLength);
        // Zero means no chain is open, so the next selection starts again with length 1 and the
        // first note.
        chainColor = 0;
    }

    // Selection.
    if (aim.CollidesWith(enemy) && enemy.chainOrder == 0 && IsChainHeld() && enemy.selectable) {
        ++aim.selectCount;
        // The order runs on across colours, while chainLength counts only the current run of one
        // colour. Selecting colours 1, 1, 2 gives orders 1, 2, 3, lengths 1, 2, 1 and note indexes
        // 1, 2, 1.
        enemy.chainOrder = aim.selectCount;
        if (chainColor == 0) {
            chainLength = 1;
            chainColor = enemy.color;
            noteIndex = 1;
        } else if (chainColor == enemy.color) {
            ++chainLength;
            ++noteIndex;
        } else {
            if (chainLength >= 2) chainLengths.push_back(chainLength);
            chainLength = 1;
            chainColor = enemy.color;
            // A colour change steps the tune back by one but never below 1, so QueueNote gets no
            // negative index.
            if (noteIndex > 1) --noteIndex;
        }
        QueueNote(noteIndex - 1);
        std::cout << "collision" << std::endl;
        return;  // not drawn in the frame it is taken
    }

    DrawObject(enemy);
    if (enemy.chainOrder != 0) {
        GetTexture(enemy.markerTexture)->Bind(0);
        DrawQuad(enemy.pos, Vec2f(enemy.size, enemy.size));
        // The digits need ordinary alpha blending; the additive mode is put back after them for
        // whatever is drawn next.
        QuadBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        DrawNumber(enemy.chainOrder, enemy.pos + Vec2f(0.8f * enemy.size, -0.5f * enemy.size), enemy.digitSize);
        QuadBlendFunc(GL_SRC_ALPHA, GL_ONE);
    }
}

// Ends the chain without launching anything. The selectable flags stay as they are, so enemies
// with a shot under way remain barred from selection.
void sGameWorld::DropChain() {
    for (int i = 0; i < enemiesInUse; ++i) enemies[i].chainOrder = 0;
    aim.selectCount = 0;
    chainColor = 0;
}

void sGameWorld::UpdateProjectiles() {
    const int enemyCount = static_cast<int>(enemies.size());
    for (int i = 0; i < static_cast<int>(projectiles.size()); ++i) {
        sPlayerProjectiles& p = projectiles[i];
        if (!p.inUse || p.targetIndex < 0 || p.targetIndex >= enemyCount) continue;

        sEnemy& target = enemies[p.targetIndex];
        const Vec2f toTarget = target.pos - p.pos;

        p.launchDelay -= gFrameDelta;
        if (p.launchDelay > 0) {
            p.pos = player.pos;
            // A waiting shot rides along with the ship, and its zero speed keeps the step towards
            // the target below from moving it.
            p.speed = 0.0f;
        } else {
            p.launchDelay = 0;
            p.speed += p.acceleration * gFrameSeconds;
            if (p.maxSpeed <= p.speed) p.speed = p.maxSpeed;
        }
        // Exactly on the target there is no direction to fly in; the hit test below takes it.
        if (toTarget.LengthSquared() > 0.0f) p.pos += toTarget.Normalized() * gFrameSeconds * p.speed;

        if (target.CollidesWith(p)) {
            std::cout << "enemy colliding with outsent projectile" << std::endl;
            p.inUse = false;
            target.inUse = false;
            target.selectable = true;
            QueuePowerUpSound();

            int points = 1;
            if (!chainLengths.empty()) {
                // Each hit uses up the most recently stored chain length. With a stored 3 and a
                // shot from a chain of 3 the hit is worth 1 + 12 + 8 = 21, and as many dots join
                // the shield.
                points += 4 * chainLengths.back();
                chainLengths.pop_back();
            }
            if (p.chainLength >= 3) points += 8;
            score += points;
            AddAttachedDots(points);

            // The slot number is copied because the link is cleared before the pools take the two
            // records back.
            const int targetSlot = p.targetIndex;
            target.chainOrder = 0;
            target.missileIndex = -1;
            p.targetIndex = -1;
            FreeEnemy(targetSlot);
            FreeProjectile(i);
        }
        DrawObject(projectiles[i]);
    }
}

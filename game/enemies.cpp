// Spawns releasing waves, enemies firing rings, danger dots hitting the ship.
#include <algorithm>

#include "base/constants.h"
#include "base/random.h"
#include "core/clock.h"
#include "game/world.h"

// A wave or burst size from a definition file is tried at most once per slot of
// its pool: more could never place anything, only repeat the pool's full line.
template <typename T>
static int AttemptsFor(int count, const std::vector<T>& pool) {
    // A count of 5000 for a pool of 100 gives 100 attempts; a count of 0 or less gives a loop that
    // does not run.
    return std::min(count, static_cast<int>(pool.size()));
}

// A small random push, from -0.5 to 0.49.
static float Nudge() { return static_cast<float>(GameRand() % 100 - 50) / 100.0f; }

void sGameWorld::UpdateSpawns(bool ready) {
    for (int i = 0; i < static_cast<int>(spawns.size()); ++i) {
        sDangerSpawn& spawn = spawns[i];
        // The angle comes straight from the clock, so no error builds up. Spawns sit 2.1 radians
        // apart by slot, and at orbitSpeed 1 a turn takes about 63 seconds.
        float theta = static_cast<float>(i) * 2.1f + static_cast<float>(gElapsedMs) * 0.0001f * spawn.orbitSpeed;
        spawn.pos = Vec2f(512.0f + FSin(theta) * spawn.orbitRadius, 384.0f + FCos(theta) * spawn.orbitRadius);

        // The ship keeps this colour after leaving, and new attached dots copy it. If it touches
        // several spawns at once, the last slot wins.
        if (spawn.CollidesWith(player)) player.color = spawn.color;

        if (ready) {
            spawn.waveTimer -= gFrameDelta;
            if (spawn.waveTimer <= 0) {
                // The interval is drawn before the wave size; the order of the draws is part of
                // the random sequence a replay depends on.
                spawn.waveTimer = RandomFrom(spawn.waveIntervalMin, spawn.waveIntervalRange);
                const int count = RandomFrom(spawn.waveSizeMin, spawn.waveSizeRange);
                const int attempts = AttemptsFor(count, enemies);
                for (int k = 0; k < attempts; ++k) {
                    int slot = TakeSlot(enemiesInUse, static_cast<int>(enemies.size()), "ran out of enemies :(");
                    // A full pool does not end the wave: each attempt left is still made, up to
                    // the cap.
                    if (slot < 0) continue;
                    sEnemy& enemy = enemies[slot];
                    enemy.color = spawn.color;
                    enemy.ApplyColorTexture();
                    enemy.missileIndex = -1;
                    enemy.inUse = true;
                    enemy.pos = spawn.pos;
                    // Drawn into named variables because C++ leaves the evaluation order of
                    // function arguments open; two calls inside Vec2f(...) could swap x and y
                    // between compilers. The first draw goes to y.
                    float first = Nudge();
                    float second = Nudge();
                    enemy.velocity = Vec2f(second, first);
                    enemy.selectable = true;
                    spawn.ApplyColorTexture();
                }
            }
        }
        DrawObject(spawn);
    }
}

void sGameWorld::UpdateEnemies() {
    for (int i = 0; i < static_cast<int>(enemies.size()); ++i) {
        sEnemy& enemy = enemies[i];
        if (!enemy.inUse) continue;

        enemy.fireTimer -= gFrameDelta;
        if (enemy.fireTimer <= 0) {
            enemy.fireTimer = RandomFrom(enemy.fireIntervalMin, enemy.fireIntervalRange);
            const int count = RandomFrom(enemy.burstMin, enemy.burstRange);
            const int attempts = AttemptsFor(count, dangerDots);
            for (int k = 0; k < attempts; ++k) {
                int slot = TakeSlot(dangerDotsInUse, static_cast<int>(dangerDots.size()), "ran out of bullets :(");
                if (slot < 0) continue;
                sDangerDot& dot = dangerDots[slot];
                dot.color = enemy.color;
                dot.ApplyColorTexture();
                dot.pos = enemy.pos;
                dot.inUse = true;
                // Divides by the full count, so an uncapped burst makes an even ring: with 8 dots,
                // k = 2 flies at a quarter turn, straight along y.
                float f = static_cast<float>(static_cast<double>(k) / count);
                dot.direction = Vec2f(FCos(kTwoPi * f), FSin(kTwoPi * f));
            }
        }

        enemy.pos += enemy.velocity * enemy.speed * gFrameSeconds;

        // A bounce happens once the centre crosses the edge. It puts the enemy one whole size
        // inside, flips that axis and nudges the other, so paths do not repeat: at size 20, x = -3
        // becomes 20. In a corner both axes can bounce in one pass.
        if (enemy.pos.x < 0.0f) {
            enemy.pos.x = enemy.size;
            enemy.velocity.x = -enemy.velocity.x;
            enemy.velocity.y += Nudge();
        }
        if (enemy.pos.x > kArenaWidth) {
            enemy.pos.x = kArenaWidth - enemy.size;
            enemy.velocity.x = -enemy.velocity.x;
            enemy.velocity.y += Nudge();
        }
        if (enemy.pos.y > kArenaHeight) {
            enemy.pos.y = kArenaHeight - enemy.size;
            enemy.velocity.y = -enemy.velocity.y;
            enemy.velocity.x += Nudge();
        }
        if (enemy.pos.y < 0.0f) {
            enemy.pos.y = enemy.size;
            enemy.velocity.y = -enemy.velocity.y;
            enemy.velocity.x += Nudge();
        }

        // Comes after the move, since it tests the aim against the enemy's position and draws it
        // there.
        UpdateEnemyChain(i, enemy);
    }
}

// Moves the dots until one hits the ship, then applies that hit. The dots after it neither move
// nor get drawn in that pass.
void sGameWorld::UpdateDangerDots() {
    bool hit = false;
    // Only the slots in play can hold a dot in use (a freed dot is marked out
    // as it leaves them); their count falls as dots go.
    for (int i = 0; i < std::min(dangerDotsInUse, static_cast<int>(dangerDots.size())); ++i) {
        sDangerDot& dot = dangerDots[i];
        if (!dot.inUse) continue;
        dot.pos += dot.direction * dot.speed * gFrameSeconds;
        if (OutsideArena(dot.pos, dot.size)) {
            // Marked out before the slot is freed: afterwards this reference may name another dot,
            // which would lose its mark instead. The dot moved in here waits until the next pass
            // to move, as i goes on.
            dot.inUse = false;
            FreeDangerDot(i);
            DrawObject(dangerDots[i]);  // the dot that took the slot, where it stands
            continue;
        }
        if (dot.CollidesWith(player)) {
            dot.inUse = false;
            FreeDangerDot(i);
            hit = true;
            break;  // one hit per frame
        }
        DrawObject(dot);
    }
    // The hit is handled outside the loop because ReloadAll reloads the pools, including the one
    // the loop walks.
    if (!hit) return;

    if (attachedDotsInUse > 0) {
        score -= 335;
        // Takes dots from the last slot down, so the outer rings go first: 400 dots leave slots 0
        // to 64, one full ring and 25 dots of the next.
        for (int k = 0; k < 335 && attachedDotsInUse != 0; ++k) {
            int last = attachedDotsInUse - 1;
            attachedDots[last].inUse = false;
            FreeAttachedDot(last);
        }
    } else {
        // No shield left: the level starts over.
        ReloadAll();
        // Both records must be taken before the score is cleared.
        if (score > bestScore) bestScore = score;
        lastScore = score;
        score = 0;
    }
}

/*
 * Folds the state of play into one 64-bit hash, so that two runs can be compared by a single
 * number. WorldDigest feeds the world, the clock and the random state value by value to cDigest,
 * whose helpers all end in Byte. The order of the calls is part of the result: a field moved,
 * added or dropped changes the digest of the same state.
 */
#include "game/world_digest.h"

#include <cstring>

#include "base/random.h"
#include "core/clock.h"
#include "game/world.h"
#include "io/fnv1a.h"

namespace {

// FNV-1a over the values, never over padding.
struct cDigest {
    std::uint64_t h = kFnv1aStart;
    void Byte(std::uint8_t b) { h = Fnv1aByte(h, b); }
    void U32(std::uint32_t v) {
        // Lowest byte first by shifting, so the processor's byte order has no say: 0x01020304 goes
        // in as 04, 03, 02, 01.
        for (int i = 0; i < 4; ++i) Byte(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void Int(int v) { U32(static_cast<std::uint32_t>(v)); }
    void Float(float v) {
        // Processors and WebAssembly engines make NaN of other signs and payloads.
        std::uint32_t bits = 0x7fc00000u;
        // A NaN differs from itself and keeps the fixed pattern; 0.0 and -0.0 are equal but hash
        // differently.
        if (v == v) std::memcpy(&bits, &v, sizeof bits);
        U32(bits);
    }
    void Vec(const Vec2f& v) {
        Float(v.x);
        Float(v.y);
    }
    void Obj(const sGameObj& o) {
        Vec(o.pos);
        Float(o.size);
        Float(o.radius);
        Int(o.color);
    }
};

}  // namespace

std::uint64_t WorldDigest() {
    const sGameWorld& w = gWorld;
    cDigest d;
    d.Int(gElapsedMs);
    d.Int(w.showSplash);
    d.Int(w.score);
    d.Int(w.bestScore);
    d.Int(w.lastScore);
    d.Int(w.levelIndex);
    d.Int(w.chainLength);
    d.Int(w.chainColor);
    d.Int(w.noteIndex);
    d.Int(w.levelTransition);
    d.Float(w.transitionFade);
    d.Int(w.spawnPause);
    d.Int(w.enemiesInUse);
    d.Int(w.dangerDotsInUse);
    d.Int(w.projectilesInUse);
    d.Int(w.attachedDotsInUse);
    d.Int(static_cast<int>(w.chainLengths.size()));
    for (int length : w.chainLengths) d.Int(length);

    d.Obj(w.player);
    d.Vec(w.player.velocity);
    d.Obj(w.aim);
    d.Int(w.aim.selectCount);
    for (const sDangerSpawn& s : w.spawns) {
        d.Obj(s);
        d.Int(s.waveTimer);
    }
    for (const sEnemy& e : w.enemies) {
        // The flag goes in for a free slot too, so which slots are taken counts; what a free one
        // still holds does not.
        d.Int(e.inUse);
        if (!e.inUse) continue;
        d.Obj(e);
        d.Vec(e.velocity);
        d.Int(e.fireTimer);
        d.Int(e.chainOrder);
        d.Int(e.missileIndex);
        d.Int(e.selectable);
    }
    for (const sPlayerProjectiles& p : w.projectiles) {
        d.Int(p.inUse);
        if (!p.inUse) continue;
        d.Obj(p);
        d.Float(p.speed);
        d.Int(p.targetIndex);
        d.Int(p.launchDelay);
        d.Int(p.chainLength);
    }
    // Slots past the in-use count are left out, and the size test keeps the index inside the pool.
    for (int i = 0; i < w.dangerDotsInUse && i < static_cast<int>(w.dangerDots.size()); ++i) {
        d.Obj(w.dangerDots[i]);
        d.Int(w.dangerDots[i].inUse);
    }
    for (int i = 0; i < w.attachedDotsInUse && i < static_cast<int>(w.attachedDots.size()); ++i) {
        const sAttachedDot& a = w.attachedDots[i];
        d.Obj(a);
        d.Int(a.inUse);
        d.Int(a.growDelay);
        d.Float(a.growth);
    }

    const sRandomState r = SaveRandomState();
    for (std::uint32_t word : r.words) d.U32(word);
    d.Byte(r.front);
    return d.h;
}

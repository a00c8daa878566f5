/*
 * Holds the records' shared rules: bounded random draws, the collision test, random first timers
 * and the texture picked by colour code.
 */
#include "game/objects.h"

#include <algorithm>

#include "base/random.h"

int RandRange(int range) { return range > 0 ? GameRand() % range : 0; }

int RandomFrom(int minimum, int range) {
    // The sum is made in 64 bits, so it cannot overflow before it is clamped.
    const long long limit = 1000000000LL;
    long long value = static_cast<long long>(minimum) + RandRange(range);
    return static_cast<int>(std::clamp(value, -limit, limit));
}

bool sGameObj::CollidesWith(const sGameObj& other) const {
    Vec2f d = pos - other.pos;
    float sum = radius + other.radius;
    float sumSquared = sum * sum;
    // The half makes hits tighter than touching circles: two radii of 10 collide below about 14.1
    // apart, not 20. Comparing squares avoids a square root.
    return d.LengthSquared() < 0.5f * sumSquared;
}

sEnemy::sEnemy() : fireTimer(2000 + GameRand() % 2000) {}

sDangerSpawn::sDangerSpawn() : waveTimer(6000 + GameRand() % 2000) {}

// The colour code is tested 2, 1, 3 in that order; anything else keeps the texture.
template <typename T>
static void ApplyColor(T& obj) {
    if (obj.color == 2) obj.texture = obj.colorTexture2;
    if (obj.color == 1) obj.texture = obj.colorTexture1;
    if (obj.color == 3) obj.texture = obj.colorTexture3;
}

void sEnemy::ApplyColorTexture() { ApplyColor(*this); }
void sDangerDot::ApplyColorTexture() { ApplyColor(*this); }
void sDangerSpawn::ApplyColorTexture() { ApplyColor(*this); }

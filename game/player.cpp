// The ship, the aim and the arena helpers the other play steps share.
#include <algorithm>
#include <cmath>

#include "base/constants.h"
#include "core/controls.h"
#include "game/world.h"
#include "render/draw.h"
#include "render/texture.h"

// The pad's push along one axis: in proportion to the stick's tilt, up to the
// same share of the top speed. A ship already faster (pushed by the keys) is
// not held back by a small tilt; it slows down as without a push.
static void SteerAxis(float& velocity, float tilt, float push, float maxSpeed) {
    if (tilt == 0.0f) return;
    const float before = velocity;
    const float cap = maxSpeed * std::fabs(tilt);
    velocity += tilt * push;
    if (tilt > 0.0f && velocity > cap) velocity = std::max(before, cap);
    if (tilt < 0.0f && velocity < -cap) velocity = std::min(before, -cap);
}

void sGameWorld::HandleKeys() {
    const float push = player.acceleration;
    SteerAxis(player.velocity.x, PadMoveX(), push * gFrameSeconds, player.maxSpeed);
    SteerAxis(player.velocity.y, PadMoveY(), push * gFrameSeconds, player.maxSpeed);
    if (IsActionDown(kActionUp)) {
        player.velocity += Vec2f(0, 1) * push * gFrameSeconds;
        if (player.maxSpeed <= player.velocity.y) player.velocity.y = player.maxSpeed;
    }
    if (IsActionDown(kActionLeft)) {
        player.velocity += Vec2f(-1, 0) * push * gFrameSeconds;
        if (player.velocity.x <= -player.maxSpeed) player.velocity.x = -player.maxSpeed;
    }
    if (IsActionDown(kActionDown)) {
        player.velocity += Vec2f(0, -1) * push * gFrameSeconds;
        if (player.velocity.y <= -player.maxSpeed) player.velocity.y = -player.maxSpeed;
    }
    if (IsActionDown(kActionRight)) {
        player.velocity += Vec2f(1, 0) * push * gFrameSeconds;
        if (player.maxSpeed <= player.velocity.x) player.velocity.x = player.maxSpeed;
    }
    // The clear key reloads the current level, if there still is one.
    if (!IsActionDown(kActionRight) && IsActionPressed(kActionClear) && levelIndex >= 0 &&
        levelIndex < static_cast<int>(levelFolders.size())) {
        gLevelFolder = levelFolders[levelIndex];
        ReloadAll();
    }
}

// The aim sits under the pointer, unless the pad moved it last: then the right
// stick moves it from where it is, within the arena.
void sGameWorld::AimAtMouse() {
    if (!IsAimByPad()) {
        aim.pos = Vec2f(MouseX() * kArenaWidth, MouseY() * kArenaHeight);
        return;
    }
    aim.pos += Vec2f(PadAimSpeedX(), PadAimSpeedY()) * gFrameSeconds;
    aim.pos.x = std::clamp(aim.pos.x, 0.0f, kArenaWidth);
    aim.pos.y = std::clamp(aim.pos.y, 0.0f, kArenaHeight);
}

// Slows one velocity component toward 0 without overshooting.
static void Decelerate(float& v, float amount) {
    if (v < 0.0f) {
        v += amount;
        if (v > 0.0f) v = 0.0f;
    } else if (v > 0.0f) {
        v -= amount;
        if (v < 0.0f) v = 0.0f;
    }
}

void sGameWorld::MovePlayer() {
    const float amount = player.deceleration * gFrameSeconds;
    Decelerate(player.velocity.x, amount);
    Decelerate(player.velocity.y, amount);
    player.pos += player.velocity * gFrameSeconds;
    player.ClampToArena();
}

void sPlayer::ClampToArena() {
    if (pos.x - size < 0.0f) {
        pos.x = size;
        velocity.x = 0.0f;
    }
    if (pos.x + size > kArenaWidth) {
        pos.x = kArenaWidth - size;
        velocity.x = 0.0f;
    }
    if (pos.y + size > kArenaHeight) {
        pos.y = kArenaHeight - size;
        velocity.y = 0.0f;
    }
    if (pos.y - size < 0.0f) {
        pos.y = size;
        velocity.y = 0.0f;
    }
}

bool OutsideArena(const Vec2f& position, float margin) {
    return position.x + margin < 0.0f || position.x - margin > kArenaWidth ||
           position.y - margin > kArenaHeight || position.y + margin < 0.0f;
}

void DrawObject(const sGameObj& obj) {
    cTexture* texture = GetTexture(obj.texture);
    // Unseen, only the look-up counts (a missing image's lines); nothing is drawn.
    if (Headless()) return;
    texture->Bind(0);
    DrawQuad(obj.pos, Vec2f(obj.size, obj.size));
}

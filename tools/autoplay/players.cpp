/*
 * Turns the state of the game world into one frame of keys, aim and button for two scripted
 * players. SteadyStep steers the ship and runs a three-phase chain cycle on the world as it is
 * now; CasualStep records each frame in a ring and acts on the oldest one. Each player keeps its
 * own aim, which moves by a bounded step and is copied into the answer last. Frame time drives
 * both the phase timers and the aim steps, so a Step function is meant to be called once per
 * frame.
 */
#include "tools/autoplay/players.h"

#include <algorithm>
#include <cmath>

#include "base/constants.h"

namespace {

// How fast each player's hand moves the pointer, in playfield units per second.
const float kSteadyAimSpeed = 2500.0f;
// A 16 ms frame allows 1200 * 0.016 = 19.2 units of travel, against 40 for the steady hand.
const float kCasualAimSpeed = 1200.0f;

// Used twice: as the delay when CasualStep sizes the ring itself, and as the shortest pause
// between two holds, whatever InitCasual was given.
const int kCasualReactionMs = 300;
const int kCasualHoldMs = 2000;
const int kSteadySelectMs = 3000;     // a chain that takes longer is released as it is
const int kSteadyWaitMs = 5000;       // projectiles that take longer are not waited for
const float kThreatHorizon = 1.5f;    // seconds ahead that a dot's course is followed
const float kThreatClearance = 40.0f;  // how near a course may pass the ship

// The game's own contact test, for the aim at a place of the player's choosing.
bool AimTouches(const sGameWorld& world, Vec2f aimPos, Vec2f enemyPos, float enemyRadius) {
    float sum = world.aim.radius + enemyRadius;
    // Contact begins at about 0.71 of the summed radii: with a sum of 40, closer than about 28.3
    // units.
    return (aimPos - enemyPos).LengthSquared() < 0.5f * sum * sum;
}

Vec2f StepToward(Vec2f from, Vec2f to, float maxStep) {
    Vec2f d = to - from;
    float length = d.Length();
    // Landing exactly on a target within reach prevents overshoot, and keeps a zero length out of
    // the division below.
    if (length <= maxStep || length <= 0.0f) return to;
    return from + d * (maxStep / length);
}

bool Takeable(const sEnemy& e) { return e.inUse && e.selectable && e.chainOrder == 0; }

// Presses the key of one axis that brings its velocity toward the wanted one.
void SteerAxis(float velocity, float want, bool& plus, bool& minus) {
    // A dead band against flickering keys: with 100 wanted, plus is pressed below 60, minus above
    // 140, neither in between.
    const float slack = 40.0f;
    if (velocity < want - slack) {
        plus = true;
    } else if (velocity > want + slack) {
        minus = true;
    }
}

void SteerShip(sBotInput& in, const sPlayer& ship, Vec2f want) {
    SteerAxis(ship.velocity.x, want.x, in.right, in.left);
    SteerAxis(ship.velocity.y, want.y, in.up, in.down);
}

bool InsideShipRoom(const sPlayer& ship, Vec2f p) {
    return p.x > ship.size && p.x < kArenaWidth - ship.size && p.y > ship.size && p.y < kArenaHeight - ship.size;
}

// The farther from enemies and spawns, the better a place to wait; a long way
// to fly there counts against it.
float SpotValue(const sGameWorld& world, Vec2f spot) {
    float nearest = 1e9f;
    for (int i = 0; i < world.enemiesInUse; ++i)
        if (world.enemies[i].inUse) nearest = std::min(nearest, (world.enemies[i].pos - spot).Length());
    for (const sDangerSpawn& s : world.spawns) nearest = std::min(nearest, (s.pos - spot).Length());
    // Room beyond 400 earns nothing more, which also tames the huge start value in an empty world.
    // A spot with 500 clear and 200 away scores 400 - 60 = 340.
    return std::min(nearest, 400.0f) - 0.3f * (spot - world.player.pos).Length();
}

void ChooseHome(sSteadyPlayer& bot, const sGameWorld& world) {
    Vec2f best = bot.home;
    float bestValue = SpotValue(world, bot.home) + 40.0f;  // staying put is worth something
    for (int gy = 1; gy <= 7; ++gy) {
        for (int gx = 1; gx <= 9; ++gx) {
            Vec2f spot(gx * 102.4f, gy * 96.0f);
            float value = SpotValue(world, spot);
            if (value > bestValue) {
                bestValue = value;
                best = spot;
            }
        }
    }
    bot.home = best;
}

void SteadyMove(sSteadyPlayer& bot, sBotInput& in, const sGameWorld& world) {
    const sPlayer& ship = world.player;
    int threat = NearestThreat(world, kThreatHorizon, kThreatClearance);
    if (threat < 0) {
        ChooseHome(bot, world);
        // The wanted speed shrinks with the distance, so the ship brakes as it nears home: 100
        // units off asks for 250 per second. Within 16 units the want is inside SteerAxis's slack,
        // and a ship at rest presses nothing.
        Vec2f want = (bot.home - ship.pos) * 2.5f;
        float length = want.Length();
        if (length > ship.maxSpeed) want = want * (ship.maxSpeed / length);
        SteerShip(in, ship, want);
        return;
    }
    // Out of the dot's line, on the side the ship is already on.
    const sDangerDot& dot = world.dangerDots[threat];
    Vec2f rel = ship.pos - dot.pos;
    // Splits rel into a part along the course and, in side, a part across it; this needs a
    // direction of unit length.
    float along = rel.x * dot.direction.x + rel.y * dot.direction.y;
    Vec2f side = rel - dot.direction * along;
    // Less than a unit off the line gives no usable side, so a perpendicular is taken, turned
    // toward the middle of the playfield.
    if (side.LengthSquared() < 1.0f) {
        side = Vec2f(-dot.direction.y, dot.direction.x);
        Vec2f toMiddle = Vec2f(512, 384) - ship.pos;
        if (side.x * toMiddle.x + side.y * toMiddle.y < 0.0f) side = side * -1.0f;
    }
    Vec2f away = side.Normalized();
    // Near a wall the ship crosses the dot's line instead of being pinned.
    if (!InsideShipRoom(ship, ship.pos + away * 60.0f)) away = away * -1.0f;
    SteerShip(in, ship, away * ship.maxSpeed);
}

// The colour with the most enemies free to chain, if it has 3 or more.
int ChooseColor(const sGameWorld& world) {
    int counts[4] = {0, 0, 0, 0};
    for (int i = 0; i < world.enemiesInUse; ++i) {
        const sEnemy& e = world.enemies[i];
        if (Takeable(e) && e.color >= 1 && e.color <= 3) ++counts[e.color];
    }
    // Slot 0 is never counted up, so it serves as the start of the comparison and as the answer
    // for none. A tie goes to the lower colour: 4, 4 and 3 choose 1.
    int best = 0;
    for (int c = 1; c <= 3; ++c)
        if (counts[c] >= 3 && counts[c] > counts[best]) best = c;
    return best;
}

// Gives -1 when no takeable enemy has the colour, which ends the Selecting phase in SteadyChain.
int NearestOfColor(const sGameWorld& world, Vec2f from, int color) {
    int nearest = -1;
    float nearestSq = 0.0f;
    for (int i = 0; i < world.enemiesInUse; ++i) {
        const sEnemy& e = world.enemies[i];
        if (!Takeable(e) || e.color != color) continue;
        float d = (e.pos - from).LengthSquared();
        if (nearest < 0 || d < nearestSq) {
            nearest = i;
            nearestSq = d;
        }
    }
    return nearest;
}

// Steps the held aim toward the target, bending round enemies of other colours
// that would break the run.
Vec2f SweepAround(const sGameWorld& world, Vec2f from, Vec2f to, int color, float maxStep) {
    // Radians, smallest first and each side in turn, so the least detour wins; 0.4 is about 23
    // degrees, 1.2 about 69.
    static const float kBends[] = {0.0f, 0.4f, -0.4f, 0.8f, -0.8f, 1.2f, -1.2f};
    Vec2f straight = StepToward(from, to, maxStep);
    Vec2f d = straight - from;
    for (float bend : kBends) {
        float c = std::cos(bend), s = std::sin(bend);
        // Turning d keeps its length. Only the end of the step is tested, not the path to it.
        Vec2f step = from + Vec2f(d.x * c - d.y * s, d.x * s + d.y * c);
        bool clear = true;
        for (int i = 0; i < world.enemiesInUse && clear; ++i) {
            const sEnemy& e = world.enemies[i];
            if (Takeable(e) && e.color != color && AimTouches(world, step, e.pos, e.radius)) clear = false;
        }
        if (clear) return step;
    }
    return straight;
}

// The timer restarts with the phase; time left over would count toward the next phase's limit.
void Enter(sSteadyPlayer& bot, eChainPhase phase) {
    bot.phase = phase;
    bot.phaseMs = 0;
}

void SteadyChain(sSteadyPlayer& bot, sBotInput& in, const sGameWorld& world, int frameMs) {
    const float maxStep = kSteadyAimSpeed * static_cast<float>(frameMs) * 0.001f;
    bot.phaseMs += frameMs;
    switch (bot.phase) {
    case eChainPhase::Aiming: {
        int color = ChooseColor(world);
        if (color == 0) break;
        // A nonzero colour has at least three takeable enemies, so target cannot be -1 when it is
        // used as an index.
        int target = NearestOfColor(world, bot.aim, color);
        const sEnemy& e = world.enemies[target];
        bot.aim = StepToward(bot.aim, e.pos, maxStep);
        // Press once the aim is well over the first enemy.
        if ((bot.aim - e.pos).Length() < 20.0f) {
            bot.chainColor = color;
            in.button = true;
            Enter(bot, eChainPhase::Selecting);
        }
        break;
    }
    case eChainPhase::Selecting: {
        int target = NearestOfColor(world, bot.aim, bot.chainColor);
        if (target < 0 || bot.phaseMs > kSteadySelectMs) {
            // The button stays false in this frame, and that is what lets the chain go.
            Enter(bot, eChainPhase::Waiting);
            break;
        }
        bot.aim = SweepAround(world, bot.aim, world.enemies[target].pos, bot.chainColor, maxStep);
        in.button = true;
        break;
    }
    case eChainPhase::Waiting:
        if (world.projectilesInUse == 0 || bot.phaseMs > kSteadyWaitMs) Enter(bot, eChainPhase::Aiming);
        break;
    }
}

void RecordSeen(sCasualPlayer& bot, const sGameWorld& world) {
    // The ring must not be empty, or the modulo divides by zero; CasualStep sizes it first. With
    // newest at -1 the first frame lands in slot 0.
    const int ring = static_cast<int>(bot.seen.size());
    bot.newest = (bot.newest + 1) % ring;
    bot.stored = std::min(bot.stored + 1, ring);
    sSeenFrame& frame = bot.seen[bot.newest];
    frame.count = 0;
    for (int i = 0; i < world.enemiesInUse && i < kEnemyPoolSize; ++i) {
        const sEnemy& e = world.enemies[i];
        if (!e.inUse) continue;
        // Packed without gaps, so an index here is not the enemy's index in the world.
        frame.enemies[frame.count].pos = e.pos;
        frame.enemies[frame.count].takeable = Takeable(e);
        ++frame.count;
    }
}

}  // namespace

int NearestThreat(const sGameWorld& world, float horizonSeconds, float clearance) {
    const Vec2f ship = world.player.pos;
    int nearest = -1;
    float nearestSq = 0.0f;
    for (int i = 0; i < world.dangerDotsInUse; ++i) {
        const sDangerDot& dot = world.dangerDots[i];
        if (!dot.inUse || dot.speed <= 0.0f) continue;
        Vec2f rel = ship - dot.pos;
        // How far ahead on the dot's course the ship lies; at speed 200 and a horizon of 1.5
        // seconds, up to 300 counts. The ship's own velocity plays no part.
        float along = rel.x * dot.direction.x + rel.y * dot.direction.y;
        if (along <= 0.0f || along > dot.speed * horizonSeconds) continue;  // going away, or far off
        Vec2f miss = rel - dot.direction * along;
        if (miss.LengthSquared() > clearance * clearance) continue;
        float d = rel.LengthSquared();
        if (nearest < 0 || d < nearestSq) {
            nearest = i;
            nearestSq = d;
        }
    }
    return nearest;
}

sBotInput SteadyStep(sSteadyPlayer& bot, const sGameWorld& world, int frameMs) {
    sBotInput in;
    if (world.showSplash) {
        in.button = true;  // the click that starts the game
    } else {
        SteadyMove(bot, in, world);
        SteadyChain(bot, in, world, frameMs);
    }
    in.aim = bot.aim;
    return in;
}

void InitCasual(sCasualPlayer& bot, int reactionMs, int frameMs) {
    // Rounds to the nearest frame: 300 ms at 16 gives 308 / 16 = 19, and the extra slot makes 20,
    // so the oldest frame is 304 ms behind. A frameMs of 0 gives one slot and no delay.
    int frames = frameMs > 0 ? (reactionMs + frameMs / 2) / frameMs : 0;
    bot.seen.assign(static_cast<size_t>(frames + 1), sSeenFrame());
    bot.newest = -1;
    bot.stored = 0;
}

sBotInput CasualStep(sCasualPlayer& bot, const sGameWorld& world, int frameMs) {
    sBotInput in;
    if (bot.seen.empty()) InitCasual(bot, kCasualReactionMs, frameMs);
    // Comes before the splash check, so splash frames fill the ring too.
    RecordSeen(bot, world);
    if (world.showSplash) {
        in.button = true;
        in.aim = bot.aim;
        return in;
    }
    // What the player acts on now: the oldest frame kept, once a reaction time has passed.
    const int ring = static_cast<int>(bot.seen.size());
    static const sSeenFrame kNothingYet;
    // In a full ring the slot after the newest is the oldest: with 20 slots, the 20th call writes
    // slot 19 and reads slot 0.
    const sSeenFrame& view = bot.stored < ring ? kNothingYet : bot.seen[(bot.newest + 1) % ring];
    int target = -1;
    float targetSq = 0.0f;
    for (int i = 0; i < view.count; ++i) {
        if (!view.enemies[i].takeable) continue;
        float d = (view.enemies[i].pos - bot.aim).LengthSquared();
        if (target < 0 || d < targetSq) {
            target = i;
            targetSq = d;
        }
    }

    bot.phaseMs += frameMs;
    // phaseMs times the hold or the pause, whichever is on. A hold also ends early when no
    // takeable enemy is in view.
    if (!bot.holding) {
        if (target >= 0 && bot.phaseMs >= kCasualReactionMs) {
            bot.holding = true;
            bot.phaseMs = 0;
        }
    } else if (target < 0 || bot.phaseMs >= kCasualHoldMs) {
        bot.holding = false;
        bot.phaseMs = 0;
    }
    // The aim keeps following during pauses, toward where the enemy was a reaction time ago.
    if (target >= 0)
        bot.aim = StepToward(bot.aim, view.enemies[target].pos, kCasualAimSpeed * static_cast<float>(frameMs) * 0.001f);
    in.button = bot.holding;
    in.aim = bot.aim;
    return in;
}

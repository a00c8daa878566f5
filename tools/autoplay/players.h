// The scripted players of autoplay. Each reads the world as a player reads the
// screen and answers with one frame's input. Nothing here draws a random number:
// with the game's own unseeded draws, a game played by them is the same every time.
#pragma once

#include <array>
#include <vector>

#include "game/vec.h"
#include "game/world.h"

// One frame's input, the aim in playfield units.
struct sBotInput {
    bool up = false;     // W
    bool left = false;   // A
    bool down = false;   // S
    bool right = false;  // D
    bool button = false;
    Vec2f aim;
};

enum class eChainPhase { Aiming, Selecting, Waiting };

// Keeps away from danger dots, chains one colour at a time and waits for its
// projectiles before the next chain.
struct sSteadyPlayer {
    eChainPhase phase = eChainPhase::Aiming;
    int chainColor = 0;  // colour being chained
    int phaseMs = 0;     // time spent in the phase
    Vec2f aim{512, 384};
    Vec2f home{512, 384};  // where the ship waits when nothing comes at it
};
sBotInput SteadyStep(sSteadyPlayer& bot, const sGameWorld& world, int frameMs);

// What the casual player saw of the enemies in one frame.
struct sSeenEnemy {
    Vec2f pos;
    bool takeable = false;
};
struct sSeenFrame {
    std::array<sSeenEnemy, kEnemyPoolSize> enemies;
    int count = 0;
};

// Acts on what it saw a reaction time ago, sweeps the aim over whatever enemies
// it passes, any colours, and never moves the ship.
struct sCasualPlayer {
    std::vector<sSeenFrame> seen;  // the frames of one reaction time, a ring sized once
    int newest = -1;
    int stored = 0;
    bool holding = false;
    int phaseMs = 0;
    Vec2f aim{512, 384};
};
void InitCasual(sCasualPlayer& bot, int reactionMs, int frameMs);
sBotInput CasualStep(sCasualPlayer& bot, const sGameWorld& world, int frameMs);

// The nearest danger dot whose course passes the ship within clearance in the
// next horizon seconds; -1 when none does.
int NearestThreat(const sGameWorld& world, float horizonSeconds, float clearance);

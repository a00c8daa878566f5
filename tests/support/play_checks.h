// Checks on a running game that several end-to-end tests make.
#pragma once

#include <chrono>

#include "tests/support/game_process.h"

// Mean change of the remaining-time display between two screenshots of a
// 1024 by 768 window: the display stands at playfield (464, 460) onwards, in
// digits 32 by 64.
double TimeDisplayChange(const Image& a, const Image& b);

// Two screenshots apart: while playing the time display changes; while not
// (paused, or play never started) the picture holds, the time display included.
void ExpectPlaying(GameProcess& game, bool playing, const char* when,
                   std::chrono::milliseconds apart = std::chrono::milliseconds(2500));

// Escape, as a player quits: the game must end by itself within wait, with
// status 0.
void QuitGame(GameProcess& game, std::chrono::milliseconds wait = std::chrono::seconds(15));

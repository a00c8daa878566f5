// The game's side of the day's run: the start a board handed out, put in
// place at the click that starts the game, and the token the finished game
// goes back with. An ordinary game started while the board is reachable gets
// a token too (it is then sent as live).
#pragma once

#include <string>

#include "saves/daily_start.h"

// The next click starts from this state.
void SetDailyStart(const sDailyStart& start);
void ClearDailyStart();
// A day's start waits for the click.
bool DailyStartPending();
const sDailyStart& PendingDailyStart();
// At the click that starts the game: the random sequence from the day's
// start, when one waits; true then.
bool ApplyDailyStartAtClick();
// The game under way is the day's run (since its click).
bool PlayingDaily();
const sDailyStart& PlayedDailyStart();
// The token the game under way is to be sent with: the day's, or an ordinary
// game's once the board answered.
std::string PlayedStartToken();
void SetPlayedStartToken(const std::string& token);

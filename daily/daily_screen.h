// The day's run on the splash screen: the "Daily run" entry (a click on its
// label, or Y, which plays no part in a game), "--daily" from the command
// line, the start asked of the world board in the background, and the game
// started from the day's state once it comes. What the game knows of its
// ranked attempt of today is said before the click ("practice: ...").
#pragma once

#include <string>

// From the command line, before start-up: the day's run is asked for at once.
void ChooseDailyAtStart(bool daily);
// Once the board is started (StartBoard): reads what the game remembers.
void InitDaily();
// Every pass, after the input snapshot: on the splash screen the entry's
// click (which starts no ordinary game) and Y; in every pass an answer taken.
void DailyPass();
// The key events' Y.
void NoteDailyKey();
// In the pass whose click started a game: an ordinary game asks the board
// for a token, so that it is sent as live.
void NoteGameStarted();
// Over the splash screen: the entry and what it says.
void DrawDailyEntry();
// The token the finished game goes with ("" for none).
std::string FinishedGameStartToken();

// Finished games sent to the world board the player named (--board, --name,
// kept in the settings). Nothing is sent unless a board and a name are set.
#pragma once

#include <string>

#include "app/launch.h"

// From the command line, before start-up.
void ChooseBoard(const sBoardChoice& choice);
// Once the settings are read: a choice from the command line is applied and
// kept, and the sending of what waits in the queue begins.
void StartBoard();
// A finished game (the row id names it) joins the queue and is sent in the background.
void SendFinishedGame(const std::string& runId, const std::string& replay);
// On the way out: never waits for the network beyond a moment.
void StopBoard();

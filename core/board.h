// Finished games sent to the world board the player named (--board, --name,
// kept in the settings). Nothing is sent unless a board and a name are set.
#pragma once

#include <string>

struct sBoardChoice;

// From the command line, before start-up.
void ChooseBoard(const sBoardChoice& choice);
// Once the settings are read: a choice from the command line is applied and
// kept, and the sending of what waits in the queue begins.
void StartBoard();
// A finished game (the row id names it) joins the queue and is sent in the background.
void SendFinishedGame(const std::string& runId, const std::string& replay);
// The name typed in the game: kept in the settings, and the sending begins
// when it had waited for a name.
void SetBoardName(const std::string& name);
// The player's key changed (an identity code typed): a sender under way is
// given a moment and started again with it.
void RestartBoardSending();
// On the way out: never waits for the network beyond a moment.
void StopBoard();

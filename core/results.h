// The game's result and the score table as the player meets them: the best
// total on the splash screen, the total and rank under the end caption, the
// result line and the table's row on every way out once play has started.
#pragma once

#include <iosfwd>

#include "saves/check_record.h"
#include "saves/scores.h"

// At start-up: finds the player's folders (one line when there is no home)
// and reads the table (one line for each problem).
void LoadScores();
// Only the folders, for a replay's check, which never writes the player's
// files: the table is read when a watched game's result needs it, and a
// damaged one is neither moved aside nor reported.
void FindPlayerFolders();

// After each frame: notices the click that starts play and the end caption.
void NoteGameProgress(int elapsedMs);

// On every way out: records the game once, if play started, and prints
// "result: level L cleared C total T rank R" (rank 0: not in the table).
// Returns what the table said (the game's row id even when it was not saved);
// rank 0 and no ids that left when nothing was recorded. whileLocked runs
// when the result is saved, with the table still locked.
sScoreOutcome RecordGameResult(int elapsedMs, const WhileTableLocked& whileLocked = {});
// The result line of a watched game, as it was printed when the game was
// played: its rank is where the same result stands in the table now (0 when
// it is not there). Nothing is recorded.
void PrintWatchedResult();
// The result line's figures also go to record (nullptr: nowhere), as a
// listed verdict: a check's caller reads them there, whatever the game prints.
void KeepResultIn(sCheckRecord* record);
// The game under way is a replay being watched: the total and rank under its
// end caption are those of its row in the table, as the result line says.
void MarkGameWatched();
// The replay watched is a world board's run: the rank under its end caption is
// its rank there (0: not listed), not the local table's. Called before the
// watching starts: a watching played in one pass has ended, and the game run
// been forgotten, when the call that starts it returns.
void WatchBoardRun(int rank);

// Back on the splash screen after a replay was watched in the game: the next
// game is a game of its own, not yet started.
void ForgetGameRun();
// A watched replay played again from its start (a seek back): as
// ForgetGameRun, still watched, with the board's rank it had.
void RestartWatchedRun();
// The score table as it is now on disk, or as read at start-up when it cannot
// be read now; empty without a usable folder.
ScoreTable CurrentTable();

// The best total over the splash screen and the result under the end caption.
void DrawResults(int elapsedMs);

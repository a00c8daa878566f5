// What a game leaves behind on its way out.
#pragma once

// On every way out once play has started: the result into the score table and
// its line, the game's replay as the last one and beside its row, the replays
// of rows that left the table removed, the game sent to the world board, and
// the files kept (the browser's storage).
void KeepGameRecords();

// The records on the splash screen: the ten best games and, once a game was
// played, the last one, each watched from its replay, and the demo that plays
// the best game once the splash screen has been left alone for a while.
// This is the screen's input and its pass; the rows and their drawing are in
// records/records_view.h, watching and the demo in records/records_watch.h.
#pragma once

#include "saves/replay_file.h"

// At start-up, once the world is set up: keeps the splash screen's world and
// reads the demo's wait.
void InitRecords();

// A key pressed (SDL 1.2 code), from the window's key events, so that a short
// tap on the records is never missed between frames.
void NoteRecordsKey(int sym);

// One pass of the main loop while the splash screen shows, after the input
// snapshot: true when the records view, a replay watched from it or the demo
// took the pass (the world's frame did not run; the caller presents it).
bool RecordsPass(unsigned nowTicks);

// Where the platform watches a step a pass: while a replay is watched from
// the records, the whole pass is its own (its input too) and true comes back
// (the caller presents); false otherwise.
bool RecordsWatchPass();
bool RecordsWatching();
// The records (or the world page) show over the splash screen.
bool RecordsOpen();
// Escape still held from the records or a replay watched: it quits nothing
// until it is let go.
bool EscapeHeldOver();


// A replay played in the game's window: watched (paced, presented, heard, the
// viewer's controls working) or checked (as fast as possible, nothing shown).
#pragma once

#include "saves/replay_file.h"

// Plays a loaded replay: paced and presented with sound, or (check) as fast as
// possible without presenting. Returns the exit status as EndOfReplay does.
int PlayReplay(const sReplay& replay, bool check);
// Watching from inside the game, from the records: paced, presented, the
// viewer's P and Escape as with --replay. A demo ends at any key, click or pad
// button, and prints nothing of its own. Returns as PlayReplay does.
int WatchReplay(const sReplay& replay, bool demo);

// Watching in passes, for a main loop that must not wait (the browser's):
// BeginWatching as WatchReplay starts; each WatchPass takes the viewer's input
// and plays the recorded frames whose time has come (maxFrames at the most);
// the caller presents. It returns -1 while the watching goes on, then the
// status WatchReplay returns. WatchWaitMs: how long until a pass has work.
void BeginWatching(const sReplay& replay, bool demo);
int WatchPass(int maxFrames);
long long WatchWaitMs();
// The browser shows a few recorded frames at the most in each of its passes.
constexpr int kFramesPerPass = 4;

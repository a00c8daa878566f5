// A replay played in the game's window: watched (paced, presented, heard, the
// viewer's controls working) or checked (as fast as possible, nothing shown).
#pragma once

#include "replay/playback.h"
#include "saves/replay_file.h"

// Watches a loaded replay in the window: paced, presented with sound, the
// viewer's P and Escape working (--replay, the records). A demo ends at any
// key, click or pad button, and prints nothing of its own. Returns the exit
// status as EndOfReplay does.
int WatchReplay(const sReplay& replay, bool demo);

// Watching in passes, for a main loop that must not wait (the browser's):
// BeginWatching as WatchReplay starts; each WatchPass takes the viewer's input
// and plays the recorded frames whose time has come (maxFrames at the most);
// the caller presents. It returns -1 while the watching goes on, then the
// status WatchReplay returns. WatchWaitMs: how long until a pass has work.
void BeginWatching(const sReplay& replay, bool demo);
int WatchPass(int maxFrames);
long long WatchWaitMs();
// A seek as the viewer makes it, after BeginWatching: back to the replay's
// start when targetMs lies behind, then every frame played unshown up to the
// one that reaches targetMs (0 to the replay's length), which is shown.
eReplayStep SeekWatched(long long targetMs);
// The most recorded frames the browser plays in one of its passes: only the
// last of them is drawn, so a fast replay keeps up.
constexpr int kFramesPerPass = 64;

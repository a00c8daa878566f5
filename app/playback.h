// Playing a recorded game back: watched (paced, shown, with sound) or checked
// (as fast as possible, unseen). A frame's recorded input takes the place of
// the devices' and its recorded duration that of the clock, so the world goes
// exactly as it went; the digests recorded along the way tell whether it did.
#pragma once

#include <cstdint>
#include <string>

#include "saves/replay_file.h"

// Reads and checks a replay before anything opens: one line on stderr and
// false when it cannot be played here (the exit status is then 2).
bool LoadReplay(const std::string& path, sReplay& replay);

// Playing a loaded replay frame by frame, for a main loop of the caller's
// (the browser's): BeginReplay puts the game where the click found it (the
// replay must outlive the playing); each StepReplay plays one recorded frame
// and compares the world's digest where the record has one.
enum class eReplayStep { kGoing, kEnded, kDiverged };
void BeginReplay(const sReplay& replay);
eReplayStep StepReplay();
// The recorded time of the frames played so far.
long long ReplayPlayedMs();

// Plays a loaded replay: paced and presented with sound, or (check) as fast as
// possible without presenting. The process's exit status: 0 when it ran to its
// end with every digest equal, 1 when it diverged.
int PlayReplay(const sReplay& replay, bool check);

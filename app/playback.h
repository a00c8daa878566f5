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
// Why a replay cannot be played here, in the player's words on screen.
enum class eReplayRefusal { kNone, kMissing, kDamaged, kOtherVersion, kOtherLevels };
// LoadReplay without printing: the reason and the line LoadReplay prints.
eReplayRefusal CheckReplayFile(const std::string& path, sReplay& replay, std::string& line);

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
// Watching from inside the game, from the records: paced, presented, the
// viewer's P and Escape as with --replay. A demo ends at any key, click or pad
// button, and prints nothing of its own. Returns as PlayReplay does.
int WatchReplay(const sReplay& replay, bool demo);

// Recording every game, and playing a recorded one back.
//
// A game is recorded from the click on the splash screen to its end: each pass
// of the main loop gives one frame (its delta, the input the world reads, the
// pause), and every second of play a digest of the world. The replay starts
// from the state the click found: the clock, the random sequence and the
// particles that draw from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "saves/replay.h"

// A digest of the level list and every definition file of its levels.
std::uint64_t ContentDigest();

// Recording. Armed once the world is set up, the recorder waits for the click
// on the splash screen; the two frame calls surround every pass of the main
// loop, after its input snapshot and its pause are settled.
void ArmRecording();
void RecordFrameStart();
void RecordFrameEnd();
// True once the click started the recording.
bool Recording();
// The recorded game so far, as a file's bytes.
std::string RecordedReplayBytes();
// Writes the recorded game to path with the safe writing rules; false when
// nothing was recorded or the write failed.
bool SaveRecording(const std::string& path);

// The folder replays live in: "replays" in the player's data folder, made if
// missing. False with no usable home (the start-up line about the player's
// files says so) or when it cannot be made (one line, once).
bool ReplayFolder(std::string& folder);
// Saves the recorded game as "last" in the replay folder. Call on every way out.
void SaveLastReplay();
// For the score table: keeps the last game's replay beside a row of it, and
// removes those of rows that left the table. Row ids name the files.
bool KeepReplayForRow(const std::string& rowId);
void RemoveReplaysOfRows(const std::vector<std::string>& rowIds);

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

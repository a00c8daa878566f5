// Recording every game. Armed once the world is set up, the recorder waits for
// the click on the splash screen; from then on each pass of the main loop gives
// one frame (its delta, the input the world reads, the pause), and every second
// of play a digest of the world. The replay starts from the state the click
// found: the clock, the random sequence and the particles that draw from it.
#pragma once

#include <string>

// The two frame calls surround every pass of the main loop, after its input
// snapshot and its pause are settled.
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

// Saves the recorded game as "last" in the replay folder. Call on every way out.
void SaveLastReplay();
// For the score table: keeps the last game's replay beside a row of it.
bool KeepReplayForRow(const std::string& rowId);

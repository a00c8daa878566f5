// A frame's input as a replay keeps it: taken from the input snapshot while a
// game is recorded, and put back in its place when the game is played back.
#pragma once

#include "saves/replay_file.h"

// What the world reads of this frame's input snapshot.
void CaptureFrameInput(sReplayFrame& frame);
// The recorded snapshot in place of the devices' one; the previous frame's
// snapshot becomes the one before, as UpdateInput does it.
void ApplyFrameInput(const sReplayFrame& frame);

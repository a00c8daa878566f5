// What the game reads of the input snapshot. The shell (app/input.cpp) takes
// the snapshot once a frame; the game reads it only through these queries, so
// every answer holds for the whole frame.
#pragma once

#include "saves/bindings.h"

bool IsKeyDown(unsigned char key);
bool IsKeyPressed(unsigned char key);
// The actions the player's keys hold (whichever keys are bound to them).
bool IsActionDown(eAction action);
bool IsActionPressed(eAction action);
bool IsMouseDown();
bool IsMouseClicked();
float MouseX();
float MouseY();

// The chain is held with any mouse button, the pad's chain button or the chain's key.
bool IsChainHeld();
// The same, in the previous snapshot.
bool WasChainHeld();
// A mouse click, or A pressed this frame: clicks through the splash screen.
bool IsConfirmClicked();
// Start pressed this frame.
bool IsPausePressed();
// Flying with the pad: -1..1 on each axis, y up.
float PadMoveX();
float PadMoveY();
// The aim's velocity from the pad, playfield units a second, y up.
float PadAimSpeedX();
float PadAimSpeedY();
bool IsAimByPad();

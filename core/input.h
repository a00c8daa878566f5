// Per-frame snapshot of the keyboard, the mouse and the gamepad: taken here,
// read by the game through core/controls.h.
#pragma once

#include <cstdint>
#include <vector>

#include "core/controls.h"
#include "core/gamepad.h"

extern std::vector<std::uint8_t> gKeys;
extern std::vector<std::uint8_t> gPrevKeys;
extern bool gMouseDown;
extern bool gPrevMouseDown;
extern float gMouseX;
extern float gMouseY;
// The pad's part of this frame's and the previous frame's snapshot (all zero
// and released without a pad).
extern sPadInput gPad;
extern sPadInput gPrevPad;
// The pad as the platform read it for this snapshot and the previous one:
// what the screens on the splash screen read of its buttons.
extern sPadState gPadState;
extern sPadState gPrevPadState;
// The pad moved the aim more recently than the mouse did: the aim follows the
// right stick from where it is, not the pointer.
extern bool gAimByPad;

// The actions held in this and the previous snapshot, one bit each (1 << eAction),
// from the keys bound to them: what the world reads and a replay keeps, so that
// a game played with other keys plays back the same.
extern std::uint32_t gActions;
extern std::uint32_t gPrevActions;

// Takes the snapshot from SDL (pumps events first).
void UpdateInput();
// A snapshot taken afresh that is its own previous one: nothing held counts
// as pressed (back from watching a replay).
void FlushInput();
// The copying part of UpdateInput, apart from SDL: key array and count,
// button mask and pointer position in window pixels (y down).
void TakeInputSnapshot(const std::uint8_t* keys, int count, unsigned buttons, int x, int y);

// Presses seen in the events drained before a snapshot. A key or button that
// went down counts as held in the next snapshot even when it was let go before
// it, and as released in the one after: a tap shorter than a frame is never
// lost. key is an SDL 1.2 key code (-1 and codes out of range are ignored);
// button an SDL mouse button number.
void LatchKeyPress(int key);
void LatchButtonPress(int button);
// The click of this pass was taken by something on the splash screen: it
// starts nothing else.
void ForgetClick();
// The next pass's input holds a click, as if the player had made it there.
void ClickNextPass();
// TakeInputSnapshot with the latched presses counted as held; clears them.
void TakeLatchedSnapshot(const std::uint8_t* keys, int count, unsigned buttons, int x, int y);
// The pad's part, after TakeInputSnapshot: mouseMoved tells whether the pointer
// moved since the previous snapshot.
void TakePadSnapshot(const sPadState& pad, bool mouseMoved);

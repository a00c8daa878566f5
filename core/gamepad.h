// A gamepad in the standard controller layout, and how its sticks, triggers and
// buttons become the pad's part of the input snapshot. No SDL here: the
// platform side reads the pad into an sPadState, the mapping below does the rest.
#pragma once

#include "saves/bindings.h"

// What the platform reads from the pad in one frame. Sticks run -1..1 with
// y up; the trigger 0 (released) to 1. A missing pad reads as all released.
struct sPadState {
    float leftX = 0, leftY = 0;
    float rightX = 0, rightY = 0;
    float rightTrigger = 0;
    float leftTrigger = 0;  // a replay's viewer: slower (the right trigger: faster)
    bool a = false;
    bool b = false, x = false, y = false;  // the records' back, the demo's end, the records
    bool start = false;
    bool rightShoulder = false;
    bool leftShoulder = false;  // the records' pages (the desktop's pads)
    bool dpadUp = false, dpadDown = false, dpadLeft = false, dpadRight = false;
};

// The pad's part of one input snapshot: plain values, so that a frame's pad
// input can be stored and played back like the keys and the mouse.
struct sPadInput {
    // Flying: left stick and d-pad, -1..1 on each axis, length at most 1, y up.
    float moveX = 0, moveY = 0;
    // Aiming: the right stick as the aim's velocity, playfield units a second, y up.
    float aimSpeedX = 0, aimSpeedY = 0;
    bool chain = false;    // right trigger or right shoulder: builds the chain, release launches
    bool confirm = false;  // A: clicks through the splash screen
    bool pause = false;    // Start: pauses and resumes
};

// Share of a stick's travel, measured on its length, that counts as resting.
constexpr float kPadDeadZone = 0.2f;
// The aim's speed with the right stick at full tilt, playfield units a second.
constexpr float kPadAimTopSpeed = 1100.0f;
// The right trigger holds the chain from this far down, and lets go only once
// it is back above the release point, so a trigger held near the threshold
// does not launch by itself.
constexpr float kTriggerPress = 0.5f;
constexpr float kTriggerRelease = 0.3f;

struct sStick {
    float x = 0, y = 0;
};

// The dead zone on the stick's length: inside it nothing, beyond it the length
// runs again from 0 at the zone's edge to 1 at full tilt (capped at 1, so a
// stick pushed into a corner is no longer than one pushed straight).
sStick ApplyDeadZone(float x, float y);

// Any of the pad's buttons down (the sticks and the trigger aside): what ends
// a demo, and part of what keeps the splash screen from starting one.
bool AnyPadButton(const sPadState& pad);

// The rows of a list chosen with the pad: -1 for a row up, 1 for a row down,
// 0 for neither. The d-pad, or the left stick pushed past half way, counts
// once, on the frame it goes.
int PadRowStep(const sPadState& pad, const sPadState& was);

// The snapshot values for one frame of the pad; chainWasHeld is the previous
// frame's chain, for the trigger's release point.
// buttons: which of the pad's buttons chains, pauses and starts.
sPadInput MapPad(const sPadState& pad, bool chainWasHeld, const PadBindings& buttons = DefaultPadBindings());
// Whether the button (ePadButton) is down.
bool PadButtonDown(const sPadState& pad, int button);

/*
 * Turns raw pad states into game input by calculation alone. No state is stored here, so whatever
 * depends on the past, such as a new press or a trigger still held, takes the earlier state as an
 * argument. MapPad does the main work, with ApplyDeadZone for both sticks and PadButtonDown for
 * the bound buttons.
 */
#include "core/gamepad.h"

#include <cmath>

sStick ApplyDeadZone(float x, float y) {
    const float length = std::sqrt(x * x + y * y);
    if (!(length > kPadDeadZone)) return sStick{};
    // Rescaled so that the output starts from 0 at the zone's edge instead of jumping. A corner
    // push such as (1, 1), length 1.41, is capped to about (0.71, 0.71).
    float scaled = (length - kPadDeadZone) / (1.0f - kPadDeadZone);
    if (scaled > 1.0f) scaled = 1.0f;
    return sStick{x / length * scaled, y / length * scaled};
}

bool AnyPadButton(const sPadState& pad) {
    return pad.a || pad.b || pad.x || pad.y || pad.start || pad.rightShoulder || pad.leftShoulder || pad.dpadUp ||
           pad.dpadDown || pad.dpadLeft || pad.dpadRight;
}

int PadRowStep(const sPadState& pad, const sPadState& was) {
    const bool up = pad.dpadUp || pad.leftY > 0.5f, wasUp = was.dpadUp || was.leftY > 0.5f;
    const bool down = pad.dpadDown || pad.leftY < -0.5f, wasDown = was.dpadDown || was.leftY < -0.5f;
    // Only a change from not held to held steps, so holding a direction moves one row; up wins
    // when both begin together.
    if (up && !wasUp) return -1;
    if (down && !wasDown) return 1;
    return 0;
}

bool PadButtonDown(const sPadState& pad, int button) {
    switch (button) {
    case kPadA: return pad.a;
    case kPadB: return pad.b;
    case kPadX: return pad.x;
    case kPadY: return pad.y;
    case kPadStart: return pad.start;
    case kPadLeftShoulder: return pad.leftShoulder;
    case kPadRightShoulder: return pad.rightShoulder;
    default: return false;
    }
}

sPadInput MapPad(const sPadState& pad, bool chainWasHeld, const PadBindings& buttons) {
    sPadInput in;

    // The d-pad adds a full push along its axes; the sum is kept within length 1.
    sStick move = ApplyDeadZone(pad.leftX, pad.leftY);
    move.x += (pad.dpadRight ? 1.0f : 0.0f) - (pad.dpadLeft ? 1.0f : 0.0f);
    move.y += (pad.dpadUp ? 1.0f : 0.0f) - (pad.dpadDown ? 1.0f : 0.0f);
    const float length = std::sqrt(move.x * move.x + move.y * move.y);
    if (length > 1.0f) {
        move.x /= length;
        move.y /= length;
    }
    in.moveX = move.x;
    in.moveY = move.y;

    // Speed grows with the square of the tilt: a slight push places the aim
    // finely, a full one crosses the arena in under a second.
    const sStick aim = ApplyDeadZone(pad.rightX, pad.rightY);
    const float tilt = std::sqrt(aim.x * aim.x + aim.y * aim.y);
    // Half a tilt gives 0.5 * 0.5, a quarter of the top speed.
    in.aimSpeedX = aim.x * tilt * kPadAimTopSpeed;
    in.aimSpeedY = aim.y * tilt * kPadAimTopSpeed;

    const float trigger = pad.rightTrigger;
    // Separate limits for pressing and releasing keep a trigger that trembles near one from
    // breaking the chain.
    const bool triggerHeld = chainWasHeld ? trigger > kTriggerRelease : trigger >= kTriggerPress;
    in.chain = PadButtonDown(pad, buttons[kPadChain]) || triggerHeld;
    in.confirm = PadButtonDown(pad, buttons[kPadConfirm]);
    in.pause = PadButtonDown(pad, buttons[kPadPause]);
    return in;
}

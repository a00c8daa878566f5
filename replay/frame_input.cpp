#include "replay/frame_input.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "core/input.h"
#include "base/constants.h"
#include "base/keys.h"

namespace {

// The replay's key bits hold actions, whichever keys did them; Escape is a key.
const struct {
    eAction action;
    std::uint8_t bit;
} kRecordedActions[] = {{kActionUp, kReplayKeyW},
                        {kActionLeft, kReplayKeyA},
                        {kActionDown, kReplayKeyS},
                        {kActionRight, kReplayKeyD},
                        {kActionClear, kReplayKeyR}};

// Every field of a frame's input beside the snapshot's value it holds: the one
// place that lists them. A new field the world reads goes here, into
// sReplayFrame and into its encoding (saves/replay_file.cpp).
template <class Frame, class Link>
void LinkFrameInput(Frame& frame, Link&& link) {
    for (const auto& k : kRecordedActions) link.Action(frame.keys, k.bit, k.action);
    link.Key(frame.keys, kReplayKeyEscape, kKeyEscape);
    link.Value(frame.button, gMouseDown);
    link.Value(frame.pointerX, gMouseX);
    link.Value(frame.pointerY, gMouseY);
    link.Value(frame.padMoveX, gPad.moveX);
    link.Value(frame.padMoveY, gPad.moveY);
    link.Value(frame.padAimSpeedX, gPad.aimSpeedX);
    link.Value(frame.padAimSpeedY, gPad.aimSpeedY);
    link.Value(frame.padChain, gPad.chain);
    link.Value(frame.padConfirm, gPad.confirm);
    link.Value(frame.aimByPad, gAimByPad);
}

struct sCapture {
    void Key(std::uint8_t& keys, std::uint8_t bit, unsigned char key) const {
        if (IsKeyDown(key)) keys |= bit;
    }
    void Action(std::uint8_t& keys, std::uint8_t bit, eAction action) const {
        if (IsActionDown(action)) keys |= bit;
    }
    template <class T>
    void Value(T& recorded, const T& live) const {
        recorded = live;
    }
};

struct sApply {
    std::vector<std::uint8_t>& keys;
    std::uint32_t& actions;
    void Key(std::uint8_t recorded, std::uint8_t bit, unsigned char key) const { keys[key] = (recorded & bit) != 0; }
    void Action(std::uint8_t recorded, std::uint8_t bit, eAction action) const {
        if ((recorded & bit) != 0) actions |= 1u << action;
    }
    template <class T>
    void Value(const T& recorded, T& live) const {
        live = recorded;
    }
};

}  // namespace

void CaptureFrameInput(sReplayFrame& frame) {
    frame.keys = 0;
    LinkFrameInput(frame, sCapture{});
}

void ApplyFrameInput(const sReplayFrame& frame) {
    static std::vector<std::uint8_t> keys(kKeyCount, 0);
    // The previous snapshot first: the link writes this frame's in place.
    gPrevKeys.swap(gKeys);
    gPrevMouseDown = gMouseDown;
    gPrevPad = gPad;
    gPrevActions = gActions;
    gActions = 0;
    // The pad's Start is not kept (the pause is): it reads released.
    gPad = sPadInput{};
    LinkFrameInput(frame, sApply{keys, gActions});
    gKeys.assign(keys.begin(), keys.end());
}

#include "replay/frame_input.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "app/input.h"
#include "game/constants.h"

namespace {

const struct {
    unsigned char key;
    std::uint8_t bit;
} kRecordedKeys[] = {{'w', kReplayKeyW}, {'a', kReplayKeyA}, {'s', kReplayKeyS},
                     {'d', kReplayKeyD}, {'r', kReplayKeyR}, {SDLK_ESCAPE, kReplayKeyEscape}};

// Every field of a frame's input beside the snapshot's value it holds: the one
// place that lists them. A new field the world reads goes here, into
// sReplayFrame and into its encoding (saves/replay_file.cpp).
template <class Frame, class Link>
void LinkFrameInput(Frame& frame, Link&& link) {
    for (const auto& k : kRecordedKeys) link.Key(frame.keys, k.bit, k.key);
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
    template <class T>
    void Value(T& recorded, const T& live) const {
        recorded = live;
    }
};

struct sApply {
    std::vector<std::uint8_t>& keys;
    void Key(std::uint8_t recorded, std::uint8_t bit, unsigned char key) const { keys[key] = (recorded & bit) != 0; }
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
    // The pad's Start is not kept (the pause is): it reads released.
    gPad = sPadInput{};
    LinkFrameInput(frame, sApply{keys});
    gKeys.assign(keys.begin(), keys.end());
}

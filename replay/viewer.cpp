/*
 * Turns the viewer's keys and pad presses into requests held in sViewer, for the watching to carry
 * out. Keys and pad share Pause and ChangeSpeed, so both obey the same rules. Seek steps add up
 * between passes: Right, Right, Left leaves +1, one step forward.
 */
#include "replay/viewer.h"

#include <SDL.h>

#include <cstdio>
#include <iostream>

#include "core/gamepad.h"
#include "core/platform.h"
#include "audio/audio.h"
#include "base/keys.h"
#include "core/action_keys.h"

namespace {

void Pause(sViewer& viewer) {
    if (viewer.paused) {
        // Resuming takes effect at once, while pausing is only asked for, since one more frame has
        // to be played first.
        viewer.paused = false;
        SetMusicHalved(false);
    } else {
        viewer.pauseAsked = true;
    }
}

void ChangeSpeed(sViewer& viewer, int by) {
    const int index = viewer.speedIndex + by;
    // At either end of kWatchSpeeds the press is dropped and speedChanged stays as it was: from
    // index 5 (8x) a step up would give 6, the count.
    if (index < 0 || index >= kWatchSpeedCount) return;
    viewer.speedIndex = index;
    viewer.speedChanged = true;
}

}  // namespace

bool OnViewerKey(sViewer& viewer, int key) {
    // Tried before the fixed keys, so a pause key bound to an arrow or Home pauses.
    if (IsActionKey(kActionPause, key)) {
        Pause(viewer);
        return true;
    }
    switch (key) {
        case kKeySpace:
            Pause(viewer);
            return true;
        case kKeyRight:
            ++viewer.seekSteps;
            return true;
        case kKeyLeft:
            --viewer.seekSteps;
            return true;
        case kKeyUp:
            ChangeSpeed(viewer, 1);
            return true;
        case kKeyDown:
            ChangeSpeed(viewer, -1);
            return true;
        case kKeyHome:
            viewer.restartAsked = true;
            return true;
        case kKeyPeriod:
            // The key counts as the viewer's even while playing, when it asks for nothing.
            if (viewer.paused) viewer.frameAsked = true;
            return true;
        default:
            return false;
    }
}

void ReadViewerPad(sViewer& viewer) {
    sPadState pad;
    PlatformReadPad(pad);
    // A reference to viewer.pad, not a copy: the new state must be stored last, or no press would
    // ever show as a change.
    const sPadState& was = viewer.pad;
    if (pad.rightShoulder && !was.rightShoulder) ++viewer.seekSteps;
    if (pad.leftShoulder && !was.leftShoulder) --viewer.seekSteps;
    if (pad.rightTrigger >= kTriggerPress && was.rightTrigger < kTriggerPress) ChangeSpeed(viewer, 1);
    if (pad.leftTrigger >= kTriggerPress && was.leftTrigger < kTriggerPress) ChangeSpeed(viewer, -1);
    if (pad.start && !was.start) Pause(viewer);
    viewer.pad = pad;
}

void PrintWatchLine(long long atMs, int speedIndex) {
    char speed[16];
    std::snprintf(speed, sizeof speed, "%g", static_cast<double>(kWatchSpeeds[speedIndex]));
    std::cout << "watch: at " << atMs / 1000 << " s, speed " << speed << std::endl;
}

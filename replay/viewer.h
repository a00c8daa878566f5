// The replay viewer's own controls, apart from the recorded game, which never
// sees them: Escape or the window closing ends the watching, P pauses it, the
// fullscreen and volume keys work as in play (core/events.h takes them all in
// one place). While watching: Left and Right seek 10 s, Up and Down change the
// speed, Space pauses, "." steps one frame while paused, Home starts again;
// the pad's shoulders seek and its triggers change the speed. A demo ends at
// anything the player does.
#pragma once

#include "core/gamepad.h"

enum class eViewer { kWatch, kDemo };

// The speeds a replay is watched at, slowest first, and where watching starts.
constexpr float kWatchSpeeds[] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f};
constexpr int kWatchSpeedCount = static_cast<int>(sizeof kWatchSpeeds / sizeof kWatchSpeeds[0]);
constexpr int kWatchNormalSpeed = 2;
// How far one seek goes.
constexpr long long kSeekStepMs = 10000;

struct sViewer {
    eViewer kind = eViewer::kWatch;
    bool paused = false;
    bool pauseAsked = false;  // the next frame is played, then kept as the paused picture
    bool quit = false;
    // Asked since the last pass, done by the watching.
    int seekSteps = 0;     // +1 a step forward, -1 back
    bool restartAsked = false;
    bool frameAsked = false;  // one frame, while paused
    int speedIndex = kWatchNormalSpeed;
    bool speedChanged = false;
    sPadState pad;  // as read at the last pass, for the presses
};

// A key pressed while watching (an SDL 1.2 key code): true when it was the viewer's.
bool OnViewerKey(sViewer& viewer, int key);
// The pad's presses since the last pass.
void ReadViewerPad(sViewer& viewer);
// "watch: at <s> s, speed <x>"
void PrintWatchLine(long long atMs, int speedIndex);

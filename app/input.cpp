/*
 * Holds one snapshot of keyboard, mouse and pad per pass together with the one before it, so that
 * a press is a difference between the two. UpdateInput drives it: device state and latched presses
 * first, then the pad, whose chain may also be held by a key and so needs the actions ready. The
 * latch functions collect presses between passes, and the queries at the end answer from the
 * stored state without touching a device.
 */
#include "core/input.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "core/platform.h"
#include "core/display.h"
#include "core/volume.h"

std::vector<std::uint8_t> gKeys;
std::vector<std::uint8_t> gPrevKeys;
bool gMouseDown = false;
bool gPrevMouseDown = false;
bool gClickNextPass = false;
float gMouseX = 0.0f;
float gMouseY = 0.0f;
sPadInput gPad;
sPadInput gPrevPad;
bool gAimByPad = false;
sPadState gPadState;
sPadState gPrevPadState;
std::uint32_t gActions = 0;
std::uint32_t gPrevActions = 0;

namespace {

constexpr int kLatchKeyCount = 512;  // beyond every SDL 1.2 key code
// Presses noted since the last pass. They are fed into one snapshot and then cleared, so a key
// tapped and released between passes still shows as down once.
std::uint8_t gLatchedKeys[kLatchKeyCount];
bool gAnyKeyLatched = false;
unsigned gLatchedButtons = 0;

// SDL 1.2 reports each turn of the wheel as a press and release of buttons 4
// and 5 together: scrolling is not a click.
constexpr int kWheelUp = 4;
constexpr int kWheelDown = 5;

std::uint32_t HeldActions() {
    std::uint32_t held = 0;
    // One bit per action, so the 32-bit mask has room for at most 32 of them. A key below zero or
    // beyond the snapshot counts as not held.
    for (int a = 0; a < kActionCount; ++a) {
        const int key = gSettings.keys[a];
        if (key >= 0 && static_cast<std::size_t>(key) < gKeys.size() && gKeys[key] != 0) held |= 1u << a;
    }
    return held;
}

}  // namespace

void TakeInputSnapshot(const std::uint8_t* keys, int count, unsigned buttons, int x, int y) {
    gPrevKeys = gKeys;
    if (count < 0 || keys == nullptr) count = 0;
    gKeys.assign(keys, keys + count);

    if (!gKeepShape) {
        gMouseX = static_cast<float>(static_cast<double>(x) / gWindowWidth);
        gMouseY = static_cast<float>(1.0 - static_cast<double>(y) / gWindowHeight);
    } else {
        // Over the bars the pointer stays at the playfield's edge.
        const sPlayfieldArea area = PlayfieldArea();
        // Window y runs down, the playfield's runs up. In a 1920 by 1080 window with its 1440 wide
        // area at x 240, pointer x 960 gives 720 / 1440 = 0.5, and x 100 is clamped to 0.
        const double fromBottom = gWindowHeight - y;
        gMouseX = static_cast<float>(std::clamp((x - area.x) / static_cast<double>(area.width), 0.0, 1.0));
        gMouseY = static_cast<float>(std::clamp((fromBottom - area.y) / static_cast<double>(area.height), 0.0, 1.0));
    }

    gPrevMouseDown = gMouseDown;
    gMouseDown = buttons != 0;
    gPrevActions = gActions;
    gActions = HeldActions();
}

void TakePadSnapshot(const sPadState& pad, bool mouseMoved) {
    gPrevPad = gPad;
    // The previous chain state picks the trigger's limit inside MapPad. It includes a chain held
    // by a key, since gPad.chain is also set after the mapping.
    gPad = MapPad(pad, gPrevPad.chain, gSettings.pad);
    // A key bound to the chain holds it as the pad's button does, and a
    // replay keeps it so.
    if (IsActionDown(kActionChain)) gPad.chain = true;
    // When neither the mouse moved nor the stick is pushed, the device that aimed last keeps the
    // aim.
    if (mouseMoved) {
        gAimByPad = false;
    } else if (gPad.aimSpeedX != 0.0f || gPad.aimSpeedY != 0.0f) {
        gAimByPad = true;
    }
}

void LatchKeyPress(int key) {
    if (key < 0 || key >= kLatchKeyCount) return;
    gLatchedKeys[key] = 1;
    gAnyKeyLatched = true;
}

void LatchButtonPress(int button) {
    // Button 1 becomes bit 0, as in SDL's own mouse mask, so the two can be joined with an or.
    if (button < 1 || button > 32 || button == kWheelUp || button == kWheelDown) return;
    gLatchedButtons |= 1u << (button - 1);
}

void TakeLatchedSnapshot(const std::uint8_t* keys, int count, unsigned buttons, int x, int y) {
    TakeInputSnapshot(keys, count, buttons | gLatchedButtons, x, y);
    gLatchedButtons = 0;
    if (!gAnyKeyLatched) return;
    // Only keys the device reports can be held.
    const std::size_t reported = std::min<std::size_t>(gKeys.size(), kLatchKeyCount);
    for (std::size_t key = 0; key < reported; ++key) {
        if (gLatchedKeys[key] != 0) gKeys[key] = 1;
    }
    std::memset(gLatchedKeys, 0, sizeof gLatchedKeys);
    gAnyKeyLatched = false;
    // Worked out again because TakeInputSnapshot did it before the latched keys were added;
    // gPrevActions is already right and stays.
    gActions = HeldActions();
}

void UpdateInput() {
    SDL_PumpEvents();
    int count = 0;
    const std::uint8_t* keys = PlatformKeyState(&count);
    int x = 0, y = 0;
    unsigned buttons = SDL_GetMouseState(&x, &y);
    const float oldX = gMouseX, oldY = gMouseY;
    TakeLatchedSnapshot(keys, count, buttons, x, y);
    if (gClickNextPass) {
        // A press of its own, whatever the button did in the pass before.
        gPrevMouseDown = false;
        gMouseDown = true;
        gClickNextPass = false;
    }
    gPrevPadState = gPadState;
    PlatformReadPad(gPadState);
    TakePadSnapshot(gPadState, gMouseX != oldX || gMouseY != oldY);
}

void FlushInput() {
    UpdateInput();
    // With previous equal to current, whatever is held now does not count as a new press until it
    // is let go and pressed again.
    gPrevKeys = gKeys;
    gPrevMouseDown = gMouseDown;
    gPrevPad = gPad;
    gPrevActions = gActions;
    gPrevPadState = gPadState;
}

static bool Held(const std::vector<std::uint8_t>& snapshot, unsigned char key, std::uint8_t value) {
    return key < snapshot.size() && snapshot[key] == value;
}

bool IsKeyDown(unsigned char key) { return key < gKeys.size() && gKeys[key] != 0; }
bool IsKeyPressed(unsigned char key) { return Held(gKeys, key, 1) && !Held(gPrevKeys, key, 1); }
bool IsActionDown(eAction action) { return (gActions >> action & 1u) != 0; }
bool IsActionPressed(eAction action) { return IsActionDown(action) && (gPrevActions >> action & 1u) == 0; }
bool IsMouseDown() { return gMouseDown; }
bool IsMouseClicked() { return gMouseDown && !gPrevMouseDown; }
void ForgetClick() { gPrevMouseDown = gMouseDown; }
void ClickNextPass() { gClickNextPass = true; }
float MouseX() { return gMouseX; }
float MouseY() { return gMouseY; }

bool IsChainHeld() { return gMouseDown || gPad.chain; }
bool WasChainHeld() { return gPrevMouseDown || gPrevPad.chain; }
bool IsConfirmClicked() { return IsMouseClicked() || (gPad.confirm && !gPrevPad.confirm); }
bool IsPausePressed() { return gPad.pause && !gPrevPad.pause; }
float PadMoveX() { return gPad.moveX; }
float PadMoveY() { return gPad.moveY; }
float PadAimSpeedX() { return gPad.aimSpeedX; }
float PadAimSpeedY() { return gPad.aimSpeedY; }
bool IsAimByPad() { return gAimByPad; }

#include "app/input.h"

#include <SDL.h>

#include "app/platform.h"
#include "app/shell.h"

std::vector<std::uint8_t> gKeys;
std::vector<std::uint8_t> gPrevKeys;
bool gMouseDown = false;
bool gPrevMouseDown = false;
float gMouseX = 0.0f;
float gMouseY = 0.0f;
sPadInput gPad;
sPadInput gPrevPad;
bool gAimByPad = false;

void TakeInputSnapshot(const std::uint8_t* keys, int count, unsigned buttons, int x, int y) {
    gPrevKeys = gKeys;
    if (count < 0 || keys == nullptr) count = 0;
    gKeys.assign(keys, keys + count);

    gMouseX = static_cast<float>(static_cast<double>(x) / gWindowWidth);
    gMouseY = static_cast<float>(1.0 - static_cast<double>(y) / gWindowHeight);

    gPrevMouseDown = gMouseDown;
    gMouseDown = buttons != 0;
}

void TakePadSnapshot(const sPadState& pad, bool mouseMoved) {
    gPrevPad = gPad;
    gPad = MapPad(pad, gPrevPad.chain);
    if (mouseMoved) {
        gAimByPad = false;
    } else if (gPad.aimSpeedX != 0.0f || gPad.aimSpeedY != 0.0f) {
        gAimByPad = true;
    }
}

void UpdateInput() {
    SDL_PumpEvents();
    int count = 0;
    const std::uint8_t* keys = PlatformKeyState(&count);
    int x = 0, y = 0;
    unsigned buttons = SDL_GetMouseState(&x, &y);
    const float oldX = gMouseX, oldY = gMouseY;
    TakeInputSnapshot(keys, count, buttons, x, y);
    sPadState pad;
    PlatformReadPad(pad);
    TakePadSnapshot(pad, gMouseX != oldX || gMouseY != oldY);
}

static bool Held(const std::vector<std::uint8_t>& snapshot, unsigned char key, std::uint8_t value) {
    return key < snapshot.size() && snapshot[key] == value;
}

bool IsKeyDown(unsigned char key) { return key < gKeys.size() && gKeys[key] != 0; }
bool IsKeyPressed(unsigned char key) { return Held(gKeys, key, 1) && !Held(gPrevKeys, key, 1); }
bool IsMouseDown() { return gMouseDown; }
bool IsMouseClicked() { return gMouseDown && !gPrevMouseDown; }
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

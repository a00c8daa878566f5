// The game's key codes: SDL 1.2's numbers, which the input snapshot and
// PlatformKeyIndex give in every build. The page's SDL headers number the keys
// without a character otherwise (its SDLK_UP is not 273), so the game compares
// keys with these and never with SDLK_ names.
#pragma once

constexpr int kKeyBackspace = 8;
constexpr int kKeyTab = 9;
constexpr int kKeyReturn = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeySpace = 32;
constexpr int kKeyMinus = 45;
constexpr int kKeyPeriod = 46;
constexpr int kKey0 = 48;
constexpr int kKey1 = 49;
constexpr int kKey4 = 52;
constexpr int kKey9 = 57;
constexpr int kKeyA = 97;
constexpr int kKeyZ = 122;
constexpr int kKeyDelete = 127;
constexpr int kKeyPad0 = 256;
constexpr int kKeyPad9 = 265;
constexpr int kKeyPadPeriod = 266;
constexpr int kKeyPadEnter = 271;
constexpr int kKeyUp = 273;
constexpr int kKeyDown = 274;
constexpr int kKeyRight = 275;
constexpr int kKeyLeft = 276;
constexpr int kKeyHome = 278;
constexpr int kKeyF1 = 282;
constexpr int kKeyF5 = 286;

// Numbers the whole game shares, each defined here once. Plain C++: game code
// and the tools use them without SDL.
#pragma once

// The playfield, in playfield units: x right, y up, origin at the bottom left.
constexpr float kArenaWidth = 1024.0f;
constexpr float kArenaHeight = 768.0f;

// The game's clock, from the click that starts play: the end caption shows at
// 300 s (the HUD counts down to it) and the game ends at 306 s.
constexpr int kEndCaptionMs = 300000;
constexpr int kQuitMs = 306000;

constexpr double kPi = 3.14159265358979323846;
constexpr float kTwoPi = static_cast<float>(2 * kPi);

// The level list: the file the game starts from, and by which the game, its
// installed data and the board tell a game folder.
constexpr char kLevelListFile[] = "whois.vimt";

// Size of the key array the game reads: SDL 1.2's key codes run below this
// (SDLK_LAST), whatever the platform's own codes are.
constexpr int kKeyCount = 323;

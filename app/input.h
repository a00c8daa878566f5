// Per-frame snapshot of the keyboard and mouse. Game code reads input only
// through these queries, so every answer holds for the whole frame.
#pragma once

#include <cstdint>
#include <vector>

extern std::vector<std::uint8_t> gKeys;
extern std::vector<std::uint8_t> gPrevKeys;
extern bool gMouseDown;
extern bool gPrevMouseDown;
extern float gMouseX;
extern float gMouseY;

// Takes the snapshot from SDL (pumps events first).
void UpdateInput();
// The copying part of UpdateInput, apart from SDL: key array and count,
// button mask and pointer position in window pixels (y down).
void TakeInputSnapshot(const std::uint8_t* keys, int count, unsigned buttons, int x, int y);

bool IsKeyDown(unsigned char key);
bool IsKeyPressed(unsigned char key);
bool IsMouseDown();
bool IsMouseClicked();
float MouseX();
float MouseY();

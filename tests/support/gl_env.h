// GL test support: the window opened once per test binary, pixel read-back.
#pragma once

#include <cstdint>

struct Rgba {
    std::uint8_t r, g, b, a;
};

// Reads one pixel of the back buffer at window pixel (x, y), y from the bottom.
Rgba ReadPixel(int x, int y);

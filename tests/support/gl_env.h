// GL test support: the window opened once per test binary, pixel read-back.
#pragma once

#include "tests/support/image_files.h"

// Reads one pixel of the back buffer at window pixel (x, y), y from the bottom.
Rgba ReadPixel(int x, int y);

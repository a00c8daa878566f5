#include "game/vec.h"

#include <cmath>

float FCos(float v) { return static_cast<float>(std::cos(static_cast<double>(v))); }
float FSin(float v) { return static_cast<float>(std::sin(static_cast<double>(v))); }
float FSqrt(float v) { return static_cast<float>(std::sqrt(static_cast<double>(v))); }

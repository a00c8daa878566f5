// Images from file bytes to 8-bit pixels and their mip levels, through the
// checks and DevIL. Needs no GL context: the texture cache uploads the levels
// these hand it, and the image fuzzer runs the very same code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "render/image_check.h"
#include "render/image_decoder.h"

// DevIL's image library and its utilities; the first call does it, later ones nothing.
void InitImageLibrary();

// Loads a whole PNG or DDS file into the bound DevIL image, checked before DevIL
// sees it and again after: DevIL must succeed with the size the file claims.
// Then converts it to 8 bits per channel, RGB or RGBA, so OpenGL takes it
// whatever the file held (16-bit, float, paletted, grey). On any failure the
// bound image is left as a missing file leaves it (one blank pixel, converted
// the same way) and false is returned.
bool DecodeImage(ImageFormat format, const std::uint8_t* data, std::size_t size, int maxSide);
// The same with no file at all.
void DecodeNothing();

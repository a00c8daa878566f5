// Shared pieces of the GL tests: image files written by hand, a clean playfield
// and colour checks on read-back pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/gl_env.h"
#include "tests/support/image_files.h"

// Makes a fresh temporary folder the working folder and returns it.
std::string EnterFreshDir();

// Viewport over the 1024 by 768 window, the playfield projection, black
// background, blending off, colour white, no texture unit enabled.
void ResetPlayfield();

// ReadPixel that first expects no GL error from what was drawn. Reading
// selects GL_BACK, which the window refuses when SDL draws it through a frame
// buffer object; that error is dropped here, the pixel is still read.
Rgba ReadBack(int x, int y);

// Red, green and blue within 2 of the expected values (alpha is not compared:
// the window need not have an alpha channel).
::testing::AssertionResult NearColour(Rgba got, Rgba want);

// The colour of the digit image the GL tests write for a character of a
// number ('-' or a digit). The texture cache keeps an image for the whole
// run, so every test that writes digit images uses these colours.
Rgba DigitColour(char c);
// Writes data/0-9/<c>.png for the minus sign and every digit, in DigitColour.
void WriteDigitImages(const std::string& dir);

// The texture cache keeps an image for the whole run, and a test run earlier
// (in any order) may have loaded another file, or none, under the same name:
// these load the named images from the working folder over the cached ones.
void LoadImagesAfresh(const std::vector<std::string>& names);
void LoadDigitImagesAfresh();

// Width and height of a texture's level; 0 by 0 where the level does not exist.
using TextureSize = std::pair<int, int>;
TextureSize LevelSize(unsigned target, unsigned bindTarget, unsigned id, int level);
// Sizes of the levels from 0 up to the first that does not exist.
std::vector<TextureSize> LevelSizes(unsigned target, unsigned bindTarget, unsigned id);

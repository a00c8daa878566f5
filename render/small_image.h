// Small pictures read outside the texture cache, such as the window icon.
#pragma once

#include <string>
#include <vector>

// An image as 8-bit RGBA rows, top row first.
struct sRgbaImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
};

// Reads a small PNG, found as FindFileIgnoringCase finds it. Its size is taken
// from the header before the decoder sees the file; false when the file is
// missing, not a PNG, broken, or over maxSide on a side.
bool ReadSmallPng(const std::string& name, int maxSide, sRgbaImage& image);

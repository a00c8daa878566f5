// Small image files written by hand for tests and fuzz seeds: PNG with stored
// (uncompressed) deflate blocks, and DDS in the pixel formats the game loads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgba {
    std::uint8_t r, g, b, a;
};

// PNG colour types.
enum { kPngGrey = 0, kPngRgb = 2, kPngPalette = 3, kPngGreyAlpha = 4, kPngRgba = 6 };

// A PNG file: samples row by row (16-bit samples big-endian), no filter bytes.
// Interlaced (Adam7) only for bit depths of 8 and 16.
std::string EncodePng(int width, int height, int bitDepth, int colourType,
                      const std::vector<std::uint8_t>& samples,
                      const std::vector<std::uint8_t>& palette = {},
                      const std::vector<std::uint8_t>& transparency = {}, bool interlaced = false);

// An 8-bit RGBA PNG from pixels listed row by row, the top row first.
std::string RgbaPng(int width, int height, const std::vector<Rgba>& pixels);
// An 8-bit RGBA PNG of one colour.
std::string SolidPng(int width, int height, Rgba colour);
// The PNG with the width and height in its IHDR replaced (its CRC made right),
// and nothing else changed.
std::string WithPngSize(std::string png, std::uint32_t width, std::uint32_t height);

// A DDS pixel format: FourCC codes, or bit masks for uncompressed pixels.
struct DdsFormat {
    const char* name;
    std::uint32_t pixelFlags;
    std::uint32_t fourCc;
    std::uint32_t bitCount;
    std::uint32_t masks[4];  // red, green, blue, alpha
    bool blocks;             // 4 by 4 blocks of unitBytes each, else unitBytes per pixel
    int unitBytes;
};

constexpr std::uint32_t DdsCode(const char (&text)[5]) {
    return std::uint32_t(std::uint8_t(text[0])) | std::uint32_t(std::uint8_t(text[1])) << 8 |
           std::uint32_t(std::uint8_t(text[2])) << 16 | std::uint32_t(std::uint8_t(text[3])) << 24;
}

// The pixel formats of DDS files that the game loads.
extern const DdsFormat kDdsDxt1, kDdsDxt2, kDdsDxt3, kDdsDxt5, kDdsAti1, kDdsAti2, kDdsRxgb;
extern const DdsFormat kDdsArgb32, kDdsXrgb32, kDdsRgb24, kDdsRgb565, kDdsArgb1555, kDdsArgb4444;
extern const DdsFormat kDdsL8, kDdsA8L8, kDdsA8;
extern const DdsFormat kDdsAbgr16, kDdsR16f, kDdsAbgr16f, kDdsR32f, kDdsAbgr32f;

// caps2 flags of a cube map with all six faces.
constexpr std::uint32_t kDdsAllCubeFaces = 0x200 | 0xFC00;

std::size_t DdsLevelBytes(const DdsFormat& format, int width, int height);
// A DDS file: a header for width by height with mipLevels levels (the mip flag
// set above 1) and the given caps2, then data as it is. The linear size or
// pitch in the header is that of the top level.
std::string EncodeDds(int width, int height, const DdsFormat& format, int mipLevels, const std::string& data,
                      std::uint32_t caps2 = 0);
// Data for a whole chain of mipLevels levels (times faces): every block or pixel
// a copy of unit, which holds one block or pixel.
std::string DdsChainData(int width, int height, const DdsFormat& format, int mipLevels, const std::string& unit,
                         int faces = 1);

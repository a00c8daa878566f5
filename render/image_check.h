// What an image file claims about itself, read from its bytes before any image
// library sees them, and whether the claim can be trusted. Pure functions over
// the bytes and the largest texture side: no image library, no GL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class ImageFormat { kPng, kDds };

struct ImageClaim {
    bool ok = false;            // every check passed
    const char* problem = "";   // why not, in a few words
    int width = 0;
    int height = 0;
    // DDS only.
    int levels = 0;             // mip levels the file holds, the top one included
    int faces = 0;              // 6 faces at most for a cube map, else 1
    bool compressed = false;    // 4 by 4 blocks (DXTn, ATIn, RXGB)
    std::size_t topBytes = 0;   // bytes of the top level of one face
    std::size_t dataBytes = 0;  // bytes of every level of every face
};

// PNG: the signature, then a whole IHDR (length 13, CRC right) with a valid bit
// depth and colour type, width and height from 1 to maxSide, and every chunk
// after it whole up to IEND.
// DDS: the magic, header and pixel-format sizes, width and height from 1 to
// maxSide, a pixel format the image library decodes, no volume, a mip count that
// fits the size, and all the data that format, size, faces and mip count imply
// present in the file.
// Both: the image under 2^31 bytes at every stage of its decoding (the file's
// own depth and channels, the decoder's form, the 8-bit RGB or RGBA it ends
// as), since the image libraries size images in 32-bit arithmetic. At 8-bit
// RGBA that allows 16384 by 16384, but not 32768 by 32768.
ImageClaim CheckImage(ImageFormat format, const std::uint8_t* data, std::size_t size, int maxSide);

// For a DDS file that passed: the file reduced to its top level (of the first
// face, for a cube map), with a header that says exactly that; pixels with
// alpha of fewer than 32 bits are widened to 32. The game builds its own mip
// chain, so the library need not read any other level.
std::vector<std::uint8_t> DdsTopLevel(const std::uint8_t* data, const ImageClaim& claim);

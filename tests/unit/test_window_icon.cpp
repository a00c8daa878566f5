// The window's icon, read from the generated image before SDL takes it.
#include <gtest/gtest.h>

#include <string>

#include "render/small_image.h"
#include "tests/support/files.h"

TEST(WindowIcon, TheGeneratedIconReadsTopRowFirst) {
    sRgbaImage icon;
    ASSERT_TRUE(ReadSmallPng(std::string(GLOWCHAIN_GAME_DIR) + "/data/Icon.png", 256, icon));
    ASSERT_EQ(icon.width, 64);
    ASSERT_EQ(icon.height, 64);
    ASSERT_EQ(icon.pixels.size(), 64u * 64 * 4);
    // Four bytes a pixel, rows of 64, alpha last: alpha(32, 32) reads byte (32 * 64 + 32) * 4 + 3
    // = 8323.
    auto alpha = [&](int x, int y) { return icon.pixels[(static_cast<size_t>(y) * 64 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0) << "the rounded corner is clear";
    EXPECT_EQ(alpha(32, 32), 255);
    // The mint ship's nose is near the top, the amber chain link near the bottom.
    auto blue = [&](int x, int y) { return icon.pixels[(static_cast<size_t>(y) * 64 + x) * 4 + 2]; };
    // These two checks fix the row order: with the bottom row stored first, the bluish nose and
    // the amber link would change places and both would fail.
    EXPECT_GT(blue(32, 13), 180);
    EXPECT_LT(blue(32, 51), 80);
}

TEST(WindowIcon, BrokenOrOversizedFilesAreRefusedBeforeDecoding) {
    std::string dir = TempDir();
    const std::string png = "\x89PNG\r\n\x1a\n";
    // Builds a PNG that ends after its header chunk, with no image data, so even the 16 by 16 one
    // must fail. Sizes go in highest byte first: 257 becomes 00 00 01 01. The pieces holding zero
    // bytes need their explicit lengths, or they would be cut short.
    auto header = [&](unsigned w, unsigned h) {
        std::string ihdr = std::string("\0\0\0\x0dIHDR", 8);
        for (unsigned v : {w, h})
            for (int shift = 24; shift >= 0; shift -= 8) ihdr += static_cast<char>((v >> shift) & 0xff);
        return png + ihdr + std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not a png", "GIF89a this is not a png at all, not even close"},
        {"huge", header(100000, 100000)},
        {"zero width", header(0, 16)},
        {"too wide", header(257, 16)},
        {"header only", header(16, 16)},
    };
    for (const Case& c : cases) {
        std::string path = dir + "/" + c.name + ".png";
        WriteFile(path, c.bytes);
        sRgbaImage image;
        EXPECT_FALSE(ReadSmallPng(path, 256, image)) << c.name;
        // A refusal must also leave no pixels behind, so a caller cannot mistake part of an image
        // for a whole one.
        EXPECT_TRUE(image.pixels.empty()) << c.name;
    }
    sRgbaImage image;
    EXPECT_FALSE(ReadSmallPng(dir + "/missing.png", 256, image));
    // A good icon over the size asked for is refused too.
    EXPECT_FALSE(ReadSmallPng(std::string(GLOWCHAIN_GAME_DIR) + "/data/Icon.png", 32, image));
}

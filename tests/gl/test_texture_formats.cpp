// Every kind of image file the texture cache reads, PNG and DDS of every pixel
// format and shape, and the broken files that must fail as missing ones do.
// The cache lives for the whole process, so every test uses image names of its own.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <utility>
#include <vector>

#include "render/draw.h"
#include "render/texture.h"
#include "tests/gl/gl_helpers.h"
#include "tests/support/files.h"

namespace {

using Size = TextureSize;

// 16-bit samples, big-endian as PNG stores them.
std::vector<std::uint8_t> Samples16(std::initializer_list<int> values) {
    std::vector<std::uint8_t> bytes;
    for (int v : values) bytes.insert(bytes.end(), {std::uint8_t(v >> 8), std::uint8_t(v & 0xFF)});
    return bytes;
}

// The top left texel of level 0, as 8-bit RGBA.
Rgba FirstTexel(unsigned id, int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    glBindTexture(GL_TEXTURE_2D, id);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return Rgba{pixels[0], pixels[1], pixels[2], pixels[3]};
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

const DdsFormat kUnknown{"ABCD", 0x4, DdsCode("ABCD"), 0, {}, true, 16};

// One green 4 by 4 block: both 5:6:5 colours pure green, every index 0.
const std::string kGreenColours = Bytes({0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0});
const std::string kOpaqueAlpha = Bytes({255, 255, 255, 255, 255, 255, 255, 255});
const std::string kDxt5Alpha = Bytes({255, 255, 0, 0, 0, 0, 0, 0});

}  // namespace

// Every image reaches OpenGL as 8 bits per channel whatever the file holds;
// drawn over black with alpha blending, each quadrant shows its pixel.
TEST(TextureCache, EveryPixelFormatDrawsWithItsColours) {
    struct Case {
        const char* name;
        std::string png;
        Rgba shown[4];  // top left, top right, bottom left, bottom right
    };
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    const Rgba black{0, 0, 0, 255}, white{255, 255, 255, 255};
    const Case cases[] = {
        {"Rgba8.png", RgbaPng(2, 2, {red, green, blue, {255, 255, 255, 128}}),
         {red, green, blue, {128, 128, 128, 255}}},
        {"Rgb8.png", EncodePng(2, 2, 8, kPngRgb, {255, 0, 0, 0, 255, 0, 0, 0, 255, 40, 80, 120}),
         {red, green, blue, {40, 80, 120, 255}}},
        {"Rgb16.png",
         EncodePng(2, 2, 16, kPngRgb,
                   Samples16({0xFFFF, 0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF, 0x8080, 0x4040, 0x2020})),
         {red, green, blue, {128, 64, 32, 255}}},
        {"Rgba16.png",
         EncodePng(2, 2, 16, kPngRgba,
                   Samples16({0xFFFF, 0, 0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF,  //
                              0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0})),
         {red, green, blue, black}},
        {"Palette.png",
         EncodePng(2, 2, 8, kPngPalette, {0, 1, 2, 3},
                   {255, 0, 0, 0, 255, 0, 0, 0, 255, 90, 60, 30}),
         {red, green, blue, {90, 60, 30, 255}}},
        {"PaletteAlpha.png",
         EncodePng(2, 2, 8, kPngPalette, {0, 1, 2, 3},
                   {255, 0, 0, 0, 255, 0, 0, 0, 255, 200, 100, 50}, {255, 255, 255, 0}),
         {red, green, blue, black}},
        {"Grey8.png", EncodePng(2, 2, 8, kPngGrey, {0, 64, 128, 255}),
         {black, {64, 64, 64, 255}, {128, 128, 128, 255}, white}},
        {"Grey16.png", EncodePng(2, 2, 16, kPngGrey, Samples16({0, 0x4040, 0x8080, 0xFFFF})),
         {black, {64, 64, 64, 255}, {128, 128, 128, 255}, white}},
        {"GreyAlpha.png", EncodePng(2, 2, 8, kPngGreyAlpha, {255, 255, 255, 0, 100, 255, 200, 128}),
         {white, black, {100, 100, 100, 255}, {100, 100, 100, 255}}},
    };
    EnterFreshDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(std::string("data/") + c.name, c.png);
        testing::internal::CaptureStdout();
        cTexture* t = GetTexture(c.name);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

        ResetPlayfield();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        t->Bind(0);
        DrawQuad(Vec2f(512, 384), Vec2f(1024, 768));
        // The texel centres of a 2 by 2 image stretched over the playfield.
        EXPECT_TRUE(NearColour(ReadBack(256, 576), c.shown[0]));
        EXPECT_TRUE(NearColour(ReadBack(768, 576), c.shown[1]));
        EXPECT_TRUE(NearColour(ReadBack(256, 192), c.shown[2]));
        EXPECT_TRUE(NearColour(ReadBack(768, 192), c.shown[3]));
    }
    ResetPlayfield();
}

TEST(TextureCache, OddRgbRowsUploadWithoutSkew) {
    // 3 pixels of 3 bytes: rows that are not a multiple of 4 bytes long.
    EnterFreshDir();
    std::vector<std::uint8_t> samples;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x)
            samples.insert(samples.end(), {std::uint8_t(80 * y), 0, std::uint8_t(80 * x)});
    }
    WriteFile("data/OddRows.png", EncodePng(3, 3, 8, kPngRgb, samples));
    testing::internal::CaptureStdout();
    cTexture* t = GetTexture("OddRows.png");
    testing::internal::GetCapturedStdout();

    std::vector<std::uint8_t> back(3 * 3 * 4);
    glBindTexture(GL_TEXTURE_2D, t->id);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            const std::uint8_t* p = &back[(y * 3 + x) * 4];
            EXPECT_EQ(p[0], 80 * y) << x << "," << y;
            EXPECT_EQ(p[2], 80 * x) << x << "," << y;
        }
    }
}

// Every DDS pixel format the image library decodes, and the shapes of file
// around it (mip levels, a cube map, a size that is not a multiple of 4), load
// at their size and, where the format says what it shows, in their colour.
TEST(TextureCache, DdsFilesOfEveryKindLoad) {
    const Rgba green{0, 255, 0, 255}, red{255, 0, 0, 255}, grey{200, 200, 200, 255};
    const Rgba white{255, 255, 255, 255};  // one channel shows as grey
    const Rgba orange{0xC0, 0x80, 0x20, 255};
    const Rgba anything{0, 0, 0, 0};
    struct Case {
        const DdsFormat& format;
        std::string unit;  // one block or pixel
        Rgba shown;        // anything: the format has no colour of its own to check
        int width, height, levels;
        std::uint32_t caps2;
    };
    const std::string float1 = Bytes({0, 0x3C}), float0 = Bytes({0, 0});
    const std::string float32One = Bytes({0, 0, 0x80, 0x3F}), float32Zero(4, '\0');
    const Case cases[] = {
        {kDdsDxt1, kGreenColours, green, 4, 4, 1, 0},
        {kDdsDxt1, kGreenColours, green, 8, 8, 4, 0},
        {kDdsDxt1, kGreenColours, green, 64, 16, 7, 0},
        {kDdsDxt2, kOpaqueAlpha + kGreenColours, anything, 4, 4, 1, 0},
        {kDdsDxt3, kOpaqueAlpha + kGreenColours, green, 16, 16, 5, 0},
        {kDdsDxt5, kDxt5Alpha + kGreenColours, green, 4, 4, 1, 0},
        {kDdsDxt5, kDxt5Alpha + kGreenColours, green, 5, 3, 1, 0},
        {kDdsDxt5, kDxt5Alpha + kGreenColours, green, 4, 4, 3, kDdsAllCubeFaces},
        {kDdsAti1, Bytes({200, 200, 0, 0, 0, 0, 0, 0}), grey, 8, 8, 1, 0},
        {kDdsAti2, kDxt5Alpha + kDxt5Alpha, anything, 8, 8, 1, 0},
        {kDdsRxgb, kDxt5Alpha + kGreenColours, anything, 8, 8, 1, 0},
        {kDdsArgb32, Bytes({0x20, 0x80, 0xC0, 0xFF}), orange, 4, 4, 3, 0},
        {kDdsXrgb32, Bytes({0x20, 0x80, 0xC0, 0}), orange, 2, 2, 1, 0},
        {kDdsRgb24, Bytes({0x20, 0x80, 0xC0}), orange, 3, 5, 1, 0},
        {kDdsRgb565, Bytes({0x00, 0xF8}), {248, 0, 0, 255}, 4, 4, 1, 0},
        {kDdsArgb1555, Bytes({0x00, 0xFC}), {248, 0, 0, 255}, 4, 4, 1, 0},
        {kDdsArgb4444, Bytes({0x00, 0xFF}), {240, 0, 0, 255}, 4, 4, 1, 0},
        {kDdsL8, Bytes({200}), grey, 4, 4, 1, 0},
        {kDdsA8L8, Bytes({200, 255}), grey, 4, 4, 1, 0},
        {kDdsA8, Bytes({200}), anything, 4, 4, 1, 0},
        {kDdsAbgr16, Bytes({0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF}), red, 4, 4, 1, 0},
        {kDdsR16f, float1, white, 4, 4, 1, 0},
        {kDdsAbgr16f, float1 + float0 + float0 + float1, red, 4, 4, 1, 0},
        {kDdsR32f, float32One, white, 4, 4, 1, 0},
        {kDdsAbgr32f, float32One + float32Zero + float32Zero + float32One, red, 4, 4, 1, 0},
    };
    EnterFreshDir();
    int n = 0;
    for (const Case& c : cases) {
        std::string name = std::string("Kind") + std::to_string(n++) + "_" + c.format.name + ".dds";
        SCOPED_TRACE(name);
        int faces = c.caps2 != 0 ? 6 : 1;
        WriteFile("data/" + name,
                  EncodeDds(c.width, c.height, c.format, c.levels,
                            DdsChainData(c.width, c.height, c.format, c.levels, c.unit, faces), c.caps2));
        testing::internal::CaptureStdout();
        cTexture* t = GetTexture(name);
        bool powerOfTwo = (c.width & (c.width - 1)) == 0 && (c.height & (c.height - 1)) == 0;
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  powerOfTwo ? "" : "warning texture:" + Upper(name) + " not power of two. mipmap gen will maybe be mongis\n");
        std::vector<Size> levels = LevelSizes(GL_TEXTURE_2D, GL_TEXTURE_2D, t->id);
        ASSERT_FALSE(levels.empty());
        EXPECT_EQ(levels.front(), Size(c.width, c.height));
        EXPECT_EQ(levels.back(), Size(1, 1));
        if (c.shown.a != 0) {
            EXPECT_TRUE(NearColour(FirstTexel(t->id, c.width, c.height), c.shown));
        }
    }
    EXPECT_EQ(GL_NO_ERROR, glGetError());
}

// The kinds of file that crashed or hung the game inside the image library, and
// others broken the same ways: each fails as a missing file does (the line once,
// one blank pixel) and the texture still binds and draws.
TEST(TextureCache, BrokenImagesFailLikeMissingOnes) {
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    ASSERT_GE(maxSide, 4096);
    const std::string icon = SolidPng(16, 16, Rgba{255, 0, 0, 255});
    const std::string picture = SolidPng(64, 64, Rgba{0, 0, 255, 255});
    // Signature, IHDR, PLTE of 3 colours, tRNS of 3 values, then IDAT.
    const std::string palette = EncodePng(6, 2, 8, kPngPalette, std::vector<std::uint8_t>(12, 1),
                                          {255, 0, 0, 0, 255, 0, 0, 0, 255}, {255, 128, 0});
    const std::size_t transparencyStart = 8 + 25 + 21, pixelsStart = transparencyStart + 15;
    const std::string dxt1Block = kGreenColours;
    const std::string dxt5Block = kDxt5Alpha + kGreenColours;
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        // The header claims 65535 by 65535 over the data of a small icon.
        {"HugeIcon.png", WithPngSize(icon, 65535, 65535)},
        // Cut inside the header chunk, whose bytes claim an absurd size.
        {"HeaderCut.png", WithPngSize(icon, 65535, 65535).substr(0, 26)},
        // DXT5 claiming a large size while the file holds one block.
        {"ShortDxt5.dds", EncodeDds(4096, 4096, kDdsDxt5, 1, dxt5Block)},
        {"Empty.png", ""},
        {"Empty.dds", ""},
        {"PixelsCut.png", picture.substr(0, picture.size() / 2)},
        // DevIL spun without end on these two.
        {"ChunkCut.png", palette.substr(0, transparencyStart + 10)},
        {"StopsBeforePixels.png", palette.substr(0, pixelsStart)},
        {"UnknownCode.dds", EncodeDds(4, 4, kUnknown, 1, dxt5Block)},
        // 8 by 8 with 4 levels needs 7 blocks; the file holds 5.
        {"LevelsMissing.dds", EncodeDds(8, 8, kDdsDxt1, 4, DdsChainData(8, 8, kDdsDxt1, 4, dxt1Block).substr(0, 5 * 8))},
        // 4 by 4 has 3 levels, not 4, whatever data follows.
        {"LevelsPastOne.dds", EncodeDds(4, 4, kDdsDxt1, 4, DdsChainData(4, 4, kDdsDxt1, 4, dxt1Block))},
        {"TooWide.png", WithPngSize(icon, static_cast<std::uint32_t>(maxSide) + 1, 16)},
        {"NoHeight.png", WithPngSize(icon, 16, 0)},
        {"TooHigh.dds", EncodeDds(4, maxSide + 1, kDdsDxt1, 1, DdsChainData(4, maxSide + 1, kDdsDxt1, 1, dxt1Block))},
        {"DdsAsPng.png", EncodeDds(4, 4, kDdsDxt1, 1, dxt1Block)},
        {"PngAsDds.dds", icon},
    };
    EnterFreshDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(std::string("data/") + c.name, c.bytes);
        testing::internal::CaptureStdout();
        cTexture* first = GetTexture(c.name);
        cTexture* again = GetTexture(Upper(c.name));
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "OH SHIT. the devil fails:" + Upper(c.name) + "\n");
        EXPECT_EQ(first, again);
        EXPECT_EQ(LevelSizes(GL_TEXTURE_2D, GL_TEXTURE_2D, first->id), std::vector<Size>{Size(1, 1)});

        ResetPlayfield();
        first->Bind(0);
        DrawQuad(Vec2f(512, 384), Vec2f(100, 100));
        EXPECT_EQ(GL_NO_ERROR, glGetError());
    }
    ResetPlayfield();
}

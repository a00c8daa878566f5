// The web build's sides of the platform seam, checked on the desktop against
// the desktop's own: stb_image against DevIL through the real texture loader,
// and the batched quads against one glBegin/glEnd per quad, read back.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/random.h"
#include "core/frame.h"
#include "fx/particles.h"
#include "game/world.h"
#include "render/caption.h"
#include "render/draw.h"
#include "render/image_decoder.h"
#include "render/texture.h"
#include "render/texture_load.h"
#include "tests/gl/gl_helpers.h"
#include "tests/support/files.h"
#include "tools/fixtures/full_load.h"

namespace fs = std::filesystem;

namespace {

const std::string kGameDir = GLOWCHAIN_GAME_DIR;

// What the loader made of one image file with one decoder.
struct sLoaded {
    std::string output;                       // the console lines of the load
    std::vector<std::pair<int, int>> levels;  // width and height of every mip level
    std::vector<unsigned char> level0;        // the full-size level as RGBA
};

sLoaded LoadWith(cImageDecoder& images, const std::string& name) {
    sLoaded got;
    cTexture texture;
    testing::internal::CaptureStdout();
    LoadTextureWith(images, texture, name, GL_TEXTURE_2D, true);
    got.output = testing::internal::GetCapturedStdout();
    glBindTexture(GL_TEXTURE_2D, texture.id);
    for (int level = 0; level < 32; ++level) {
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
        if (w == 0 || h == 0) break;
        got.levels.emplace_back(w, h);
    }
    if (!got.levels.empty()) {
        got.level0.resize(static_cast<size_t>(got.levels[0].first) * got.levels[0].second * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, got.level0.data());
    }
    glDeleteTextures(1, &texture.id);
    return got;
}

void ExpectSameLoad(const std::string& name) {
    SCOPED_TRACE(name);
    sLoaded devil = LoadWith(DevilImages(), name);
    sLoaded stb = LoadWith(StbImages(), name);
    EXPECT_EQ(stb.output, devil.output);
    EXPECT_EQ(stb.levels, devil.levels);
    ASSERT_FALSE(devil.levels.empty());
    EXPECT_TRUE(stb.level0 == devil.level0) << "the full-size pixels differ";
    EXPECT_EQ(GL_NO_ERROR, glGetError());
}

// A file that does not decode: the same failure line. DevIL leaves whatever
// its image then holds (uninitialised memory, or the size a damaged file
// announced); the web side always leaves one black pixel, as for a missing file.
void ExpectSameFailure(const std::string& name) {
    SCOPED_TRACE(name);
    sLoaded devil = LoadWith(DevilImages(), name);
    sLoaded stb = LoadWith(StbImages(), name);
    EXPECT_EQ(stb.output, devil.output);
    EXPECT_EQ(stb.output, "OH SHIT. the devil fails:" + name + "\n");
    EXPECT_EQ(stb.levels, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(stb.level0, (std::vector<unsigned char>{0, 0, 0, 255}));
    EXPECT_EQ(GL_NO_ERROR, glGetError());
}

std::vector<std::uint8_t> Samples16(std::initializer_list<int> values) {
    std::vector<std::uint8_t> bytes;
    for (int v : values) {
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
        bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
    }
    return bytes;
}

}  // namespace

TEST(WebImages, TheGameImagesLoadAsWithDevil) {
    EnterDir(kGameDir);
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kGameDir + "/data")) {
        if (entry.path().extension() != ".png") continue;
        ExpectSameLoad(fs::relative(entry.path(), kGameDir + "/data").string());
        ++count;
    }
    EXPECT_GT(count, 30) << "the game folder should hold the generated images";
}

// Layouts the game's own images do not use and odd sizes: the same pixels, the
// same warning lines, the same mip chain. Broken files: the same failure line.
TEST(WebImages, OtherLayoutsAndBrokenFilesLoadAsWithDevil) {
    EnterFreshDir();
    std::vector<std::uint8_t> rgba300(300 * 200 * 4);
    for (size_t i = 0; i < rgba300.size(); ++i) rgba300[i] = static_cast<std::uint8_t>(i * 7);
    WriteFile("data/Odd300x200.png", EncodePng(300, 200, 8, kPngRgba, rgba300));
    WriteFile("data/Wide1024x2.png", EncodePng(1024, 2, 8, kPngRgb, std::vector<std::uint8_t>(1024 * 2 * 3, 90)));
    WriteFile("data/Rgb16.png", EncodePng(2, 2, 16, kPngRgb,
                                          Samples16({0xFFFF, 0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF, 0x8180, 0x4040, 0x20FF})));
    WriteFile("data/Palette.png", EncodePng(2, 2, 8, kPngPalette, {0, 1, 2, 3},
                                            {255, 0, 0, 0, 255, 0, 0, 0, 255, 90, 60, 30}, {255, 255, 128, 0}));
    WriteFile("data/Grey.png", EncodePng(2, 2, 8, kPngGrey, {0, 64, 128, 255}));
    WriteFile("data/GreyAlpha.png", EncodePng(2, 2, 8, kPngGreyAlpha, {255, 255, 255, 0, 100, 255, 200, 128}));
    WriteFile("data/Garbage.png", "not a picture at all");
    WriteFile("data/Truncated.png", RgbaPng(4, 4, std::vector<Rgba>(16, Rgba{1, 2, 3, 4})).substr(0, 60));
    for (const char* name :
         {"ODD300X200.PNG", "WIDE1024X2.PNG", "RGB16.PNG", "PALETTE.PNG", "GREY.PNG", "GREYALPHA.PNG"})
        ExpectSameLoad(name);
    for (const char* name : {"GARBAGE.PNG", "TRUNCATED.PNG", "MISSING.PNG"}) ExpectSameFailure(name);
}

// One frame of the world at full load, with a caption, the spawn glow and the
// shaking level transition, drawn both ways from the same state.
TEST(WebQuads, BatchedFrameLooksLikeOneQuadAtATime) {
    EnterDir(kGameDir);
    InitGame();
    FillWorldToFullLoad();
    gWorld.levelTransition = true;
    gWorld.transitionFade = 0.9f;  // the view is shifted while the dots fly out
    gCaptionQueue.clear();
    QueueCaption("Text Level1.png", 3000, 0);  // alpha above 1 until its last second
    ResetFrameClock();
    RunFrame();  // loads every texture

    const sGameWorld world = gWorld;
    const SpawnParticleSystem particles = gSpawnParticles;
    const std::deque<sCaption> captions = gCaptionQueue;
    const int elapsed = gElapsedMs;
    auto frame = [&](bool batched) {
        gWorld = world;
        gSpawnParticles = particles;
        gCaptionQueue = captions;
        gElapsedMs = elapsed;
        SeedRandom(7);
        ResetPlayfield();
        SetQuadBatching(batched);
        ResetFrameClock();  // a frame delta of 0: the same state draws the same picture
        RunFrame();
        SetQuadBatching(false);
        std::vector<unsigned char> pixels(1024 * 768 * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 1024, 768, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    std::vector<unsigned char> single = frame(false);
    std::vector<unsigned char> batched = frame(true);

    long differing = 0, lit = 0;
    for (size_t i = 0; i < single.size(); i += 4) {
        int diff = 0;
        for (int c = 0; c < 3; ++c) diff = std::max(diff, std::abs(single[i + c] - batched[i + c]));
        differing += diff > 2;
        lit += single[i] + single[i + 1] + single[i + 2] > 40;
    }
    EXPECT_GT(lit, 1024 * 768 / 4) << "the frame should show the full world";
    EXPECT_LE(differing, 1024 * 768 / 1000) << "pixels that differ by more than 2";
    EXPECT_EQ(GL_NO_ERROR, glGetError());
    ResetPlayfield();
}

// Colour, blending, translation and texture changes in every order: each quad
// keeps the state it was drawn with.
TEST(WebQuads, StateChangesBetweenQuadsApplyToTheRightQuads) {
    EnterFreshDir();
    WriteFile("data/WebWhite.png", SolidPng(2, 2, Rgba{255, 255, 255, 255}));
    WriteFile("data/WebRed.png", SolidPng(2, 2, Rgba{255, 0, 0, 255}));
    auto scene = [](bool batched) {
        ResetPlayfield();
        SetQuadBatching(batched);
        GetTexture("WebWhite.png")->Bind(0);
        QuadColor(0.2f, 0.4f, 0.6f, 1);
        DrawQuad(Vec2f(100, 100), Vec2f(100, 100));
        QuadColor(1, 1, 1, 5);  // clamped to 1
        DrawQuad(Vec2f(250, 100), Vec2f(100, 100));
        QuadEnableBlend();
        QuadBlendFunc(GL_SRC_ALPHA, GL_ONE);
        QuadColor(1, 1, 1, 0.5f);
        DrawQuad(Vec2f(100, 100), Vec2f(40, 40));  // adds half white over the first quad
        QuadPushMatrix();
        QuadTranslate(300, 200);
        GetTexture("WebRed.png")->Bind(0);
        DrawQuad(Vec2f(100, 100), Vec2f(50, 50));  // at (400, 300), half red added
        QuadBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        DrawSquare(200, 100, 50);  // at (500, 300), half red over black
        QuadPopMatrix();
        GetTexture("WebWhite.png")->Bind(0);
        QuadColor(0, 1, 0, 1);
        DrawSquare(600, 100, 20);  // untranslated again
        FlushQuads();
        SetQuadBatching(false);
        return std::vector<Rgba>{ReadBack(60, 60), ReadBack(100, 100), ReadBack(250, 100), ReadBack(400, 300),
                                 ReadBack(500, 300), ReadBack(100, 300), ReadBack(600, 100)};
    };
    const std::vector<Rgba> want = {
        {51, 102, 153, 255}, {179, 230, 255, 255}, {255, 255, 255, 255}, {128, 0, 0, 255},
        {128, 0, 0, 255},    {0, 0, 0, 255},       {0, 255, 0, 255}};
    for (bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "batched" : "one quad at a time");
        std::vector<Rgba> got = scene(batched);
        for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(NearColour(got[i], want[i])) << "point " << i;
    }
    ResetPlayfield();
    QuadBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_BLEND);
}

// The texture cache against real files and a real GL context: names, mip
// chains, missing files, cube maps and binding. The cache lives for the whole
// process, so every test uses image names of its own.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

#include "render/draw.h"
#include "render/texture.h"
#include "tests/gl/gl_helpers.h"
#include "tests/support/files.h"

namespace {

using Size = TextureSize;

// Reads one integer parameter of a texture. The target must be the one the texture was created
// with, so a cube map takes GL_TEXTURE_CUBE_MAP and not a face. The texture stays bound to the
// active unit afterwards, which callers that check bindings must allow for.
GLint TexParameter(GLenum target, unsigned id, GLenum pname) {
    glBindTexture(target, id);
    GLint value = 0;
    glGetTexParameteriv(target, pname, &value);
    return value;
}

}  // namespace

TEST(TextureCache, NamesDifferingInCaseShareOneEntryReadOnce) {
    EnterFreshDir();
    // A name of its own: the frame driver's tests load the backdrop for their frames.
    WriteFile("data/CaseBlind.png", SolidPng(4, 2, Rgba{10, 20, 30, 255}));

    cTexture* first = GetTexture("CaseBlind.png");
    ASSERT_NE(first->id, 0u);
    EXPECT_EQ(LevelSize(GL_TEXTURE_2D, GL_TEXTURE_2D, first->id, 0), Size(4, 2));

    // Were the file read again, the second request would fail and say so.
    ASSERT_EQ(std::remove("data/CaseBlind.png"), 0);
    // Capture starts after the file is gone, so silence here means that both spellings were
    // answered from the cache.
    testing::internal::CaptureStdout();
    cTexture* upper = GetTexture("CASEBLIND.PNG");
    cTexture* lower = GetTexture("caseblind.png");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(upper, first);
    EXPECT_EQ(lower, first);
    EXPECT_EQ(GL_NO_ERROR, glGetError());
}

// Each level halves both sides, rounding down and never going below 1, until both are 1. For 300
// by 200 the step from 75 by 50 gives 37 by 25, and 4 by 3 is followed by 2 by 1. A 4 by 16 image
// reaches width 1 first and keeps halving its height.
TEST(TextureCache, BuildsMipChainDownToOneByOne) {
    struct Case {
        const char* name;
        int width, height;
        // The exact text printed while loading. The warning names the image in upper case, however
        // it was requested, and a side of 1 counts as a power of two.
        const char* output;
        std::vector<Size> levels;
    };
    const Case cases[] = {
        {"Wide.png", 1024, 512, "",
         {{1024, 512}, {512, 256}, {256, 128}, {128, 64}, {64, 32}, {32, 16}, {16, 8}, {8, 4},
          {4, 2}, {2, 1}, {1, 1}}},
        {"Odd.png", 300, 200,
         "warning texture:ODD.PNG not power of two. mipmap gen will maybe be mongis\n",
         {{300, 200}, {150, 100}, {75, 50}, {37, 25}, {18, 12}, {9, 6}, {4, 3}, {2, 1}, {1, 1}}},
        {"Tall.png", 4, 16, "", {{4, 16}, {2, 8}, {1, 4}, {1, 2}, {1, 1}}},
        {"Dot.png", 1, 1, "", {{1, 1}}},
        {"Line.png", 1, 8, "", {{1, 8}, {1, 4}, {1, 2}, {1, 1}}},
    };
    EnterFreshDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(std::string("data/") + c.name,
                  SolidPng(c.width, c.height, Rgba{200, 100, 50, 255}));
        testing::internal::CaptureStdout();
        cTexture* t = GetTexture(c.name);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);

        EXPECT_EQ(t->target, static_cast<unsigned>(GL_TEXTURE_2D));
        // Comparing the whole list catches a missing level as well as a wrong size. With a mipmap
        // minifying filter, OpenGL treats a texture with a gap in its chain as incomplete and does
        // not sample it.
        EXPECT_EQ(LevelSizes(GL_TEXTURE_2D, GL_TEXTURE_2D, t->id), c.levels);
        // The record keeps the size of the last upload: the smallest level.
        EXPECT_EQ(Size(t->width, t->height), c.levels.back());
        EXPECT_EQ(t->depth, 0);
        EXPECT_EQ(TexParameter(GL_TEXTURE_2D, t->id, GL_TEXTURE_MIN_FILTER),
                  GL_LINEAR_MIPMAP_LINEAR);
        EXPECT_EQ(TexParameter(GL_TEXTURE_2D, t->id, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    }
    EXPECT_EQ(GL_NO_ERROR, glGetError());
}

// A failed load is cached too: the second spelling gets the same entry and prints nothing more.
// The entry still owns a texture object, so its id is not 0.
TEST(TextureCache, MissingFileIsReportedOnceAndStillCached) {
    EnterFreshDir();
    testing::internal::CaptureStdout();
    cTexture* first = GetTexture("Nowhere.png");
    cTexture* second = GetTexture("nowhere.PNG");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "OH SHIT. the devil fails:NOWHERE.PNG\n");
    EXPECT_EQ(first, second);
    EXPECT_NE(first->id, 0u);
    EXPECT_EQ(GL_NO_ERROR, glGetError());
}

// An unknown or absent extension is not reported as a failure, unlike a missing PNG: nothing is
// printed and the id stays 0. Bind must cope with that, and binding 0 is valid in OpenGL, where it
// selects the default texture.
TEST(TextureCache, OtherExtensionsLoadNothingAndBindCleanly) {
    EnterFreshDir();
    WriteFile("data/notes.txt", "not an image");
    testing::internal::CaptureStdout();
    cTexture* t = GetTexture("notes.txt");
    cTexture* bare = GetTexture("NoExtension");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(t->id, 0u);
    EXPECT_EQ(bare->id, 0u);
    t->Bind(0);
    EXPECT_EQ(GL_NO_ERROR, glGetError());
    ResetPlayfield();
}

TEST(TextureCache, FindsFilesWhateverTheirCase) {
    struct Case {
        const char* onDisk;
        const char* requested;
    };
    // The data folder, subfolders and file name may each differ in case, and a backslash works as
    // a separator. Each request needs an image name not used before, or the cache would answer
    // without searching the disk.
    const Case cases[] = {
        {"data/0-9/Colon.png", "0-9/colon.PNG"},  // names the game draws are cached by other tests
        {"data/lower.png", "LOWER.PNG"},
        {"data/UPPER.PNG", "upper.png"},
        {"Data/Sub/Mixed.Png", "sub\\MIXED.png"},
        {"DATA/deeper/Still/There.png", "Deeper/still/there.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        // A new directory for each case leaves a single spelling of the data folder to find.
        EnterFreshDir();
        WriteFile(c.onDisk, SolidPng(8, 2, Rgba{1, 2, 3, 255}));
        testing::internal::CaptureStdout();
        cTexture* t = GetTexture(c.requested);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // The size proves that the real file was loaded, since 8 by 2 is what was written to disk.
        EXPECT_EQ(LevelSize(GL_TEXTURE_2D, GL_TEXTURE_2D, t->id, 0), Size(8, 2));
    }
}

// A description file holds a mode line and six face lines, and the faces are looked up under data/
// although the description itself is not. Mode "mipmap" builds a chain for each face; "single"
// uploads one level and so needs a minifying filter without mipmaps.
TEST(TextureCache, CubeMapsFromDescriptionFiles) {
    const Rgba faceColours[6] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                 {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
    struct Case {
        const char* name;
        const char* mode;
        int width, height;
        const char* outputPerFace;
        std::vector<Size> levels;
        GLint minFilter;
    };
    const Case cases[] = {
        {"Sky.cub", "mipmap", 4, 4, "", {{4, 4}, {2, 2}, {1, 1}}, GL_LINEAR_MIPMAP_LINEAR},
        {"Flat.CUB", "single", 4, 4, "", {{4, 4}}, GL_LINEAR},
        {"Odd.cub", "mipmap", 6, 6, "warning texture not power of two. mipmap gen will be mongis\n",
         {{6, 6}, {3, 3}, {1, 1}}, GL_LINEAR_MIPMAP_LINEAR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnterFreshDir();
        // The mode line ends in CR LF and the face lines in LF alone, so the reader has to accept
        // both.
        std::string description = std::string("mode:") + c.mode + "\r\n";
        for (int face = 0; face < 6; ++face) {
            // All cases reuse these six names with different contents. The 6 by 6 case only passes
            // if its faces are read from disk again and not taken from an earlier cube map.
            std::string file = "Face" + std::to_string(face) + ".png";
            WriteFile("data/" + file, SolidPng(c.width, c.height, faceColours[face]));
            // Written in another case than on disk.
            description += "face:FACE" + std::to_string(face) + ".PNG\n";
        }
        WriteFile(std::string("cubes/") + c.name, description);

        testing::internal::CaptureStdout();
        cTexture* t = GetTexture(std::string("cubes/") + c.name);
        std::string expected;
        // The warning comes once for each face and carries no file name, so the odd-sized map
        // prints it six times.
        for (int face = 0; face < 6; ++face) expected += c.outputPerFace;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);

        ASSERT_NE(t->id, 0u);
        EXPECT_EQ(t->target, static_cast<unsigned>(GL_TEXTURE_CUBE_MAP));
        for (int face = 0; face < 6; ++face) {
            SCOPED_TRACE(face);
            // The six face targets are consecutive values starting at positive X, so the order of
            // the face lines decides which side each image lands on.
            GLenum faceTarget = GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
            EXPECT_EQ(LevelSizes(faceTarget, GL_TEXTURE_CUBE_MAP, t->id), c.levels);
            std::vector<std::uint8_t> pixels(c.width * c.height * 4);
            // This reads from the cube map bound to the active unit and relies on the calls above
            // having left it bound. Four bytes per pixel keep the rows aligned, so the buffer
            // needs no padding.
            glGetTexImage(faceTarget, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            EXPECT_TRUE(
                NearColour(Rgba{pixels[0], pixels[1], pixels[2], pixels[3]}, faceColours[face]));
        }
        EXPECT_EQ(TexParameter(GL_TEXTURE_CUBE_MAP, t->id, GL_TEXTURE_MIN_FILTER), c.minFilter);
        EXPECT_EQ(TexParameter(GL_TEXTURE_CUBE_MAP, t->id, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(GL_NO_ERROR, glGetError());
    }
}

// Without a description there are no face names, so the failure line is printed six times with no
// name after it. The entry is still set up as a cube map.
TEST(TextureCache, MissingCubeDescriptionFailsEveryFace) {
    EnterFreshDir();
    testing::internal::CaptureStdout();
    cTexture* t = GetTexture("Gone.cub");
    std::string expected;
    for (int face = 0; face < 6; ++face) expected += "OH SHIT. the devil fails\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    EXPECT_EQ(t->target, static_cast<unsigned>(GL_TEXTURE_CUBE_MAP));
    EXPECT_EQ(GL_NO_ERROR, glGetError());
}

TEST(TextureCache, BindSelectsUnitAndEnablesTarget) {
    EnterFreshDir();
    WriteFile("data/Bound.png", SolidPng(2, 2, Rgba{9, 9, 9, 255}));
    cTexture* t = GetTexture("Bound.png");
    ResetPlayfield();
    // Loading may leave the new texture bound, so the binding is cleared first; otherwise the
    // check below could pass without Bind doing anything.
    glBindTexture(GL_TEXTURE_2D, 0);
    t->Bind(0);
    GLint unit = 0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // OpenGL reports the active unit as an enum and not as an index, so unit 0 reads back as
    // GL_TEXTURE0.
    EXPECT_EQ(unit, GL_TEXTURE0);
    EXPECT_EQ(static_cast<unsigned>(bound), t->id);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));

    t->SetParameter(GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    // Reading back through the id shows that the setting reached this texture object.
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, t->id, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    ResetPlayfield();
}

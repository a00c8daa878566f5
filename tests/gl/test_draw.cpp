// Quads and digit numbers in the playfield, read back from the window.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/digits.h"
#include "render/draw.h"
#include "render/texture.h"
#include "tests/gl/gl_helpers.h"
#include "tests/support/files.h"

namespace {

const Rgba kWhite{255, 255, 255, 255};
const Rgba kBlack{0, 0, 0, 255};

// Measured from the lower left corner of a 1024 by 768 playfield, y growing upward.
struct Pixel {
    int x, y;
};

// The file is written once per run and the static dir remembers that. Later calls only fetch the
// texture by name and bind it, without entering the directory again.
void BindWhite() {
    static std::string dir;
    if (dir.empty()) {
        dir = EnterFreshDir();
        WriteFile("data/DrawWhite.png", SolidPng(2, 2, kWhite));
    }
    GetTexture("DrawWhite.png")->Bind(0);
}

}  // namespace

TEST(DrawQuad, CoversExactlyItsRectangle) {
    struct Case {
        const char* what;
        Vec2f centre, size;
        bool square;  // drawn with DrawSquare(centre.x, centre.y, size.x)
        // Pixels at the very edge on both sides. The small quad spans x 512 - 50 = 462 up to but
        // not including 562, so 462 and 561 must be white, 461 and 562 black.
        std::vector<Pixel> inside, outside;
    };
    const Case cases[] = {
        {"whole playfield", {512, 384}, {1024, 768}, false,
         {{0, 0}, {1023, 0}, {0, 767}, {1023, 767}, {512, 384}}, {}},
        {"small quad", {512, 384}, {100, 50}, false,
         {{462, 359}, {561, 408}, {512, 384}}, {{461, 384}, {562, 384}, {512, 358}, {512, 409}}},
        {"square", {200, 300}, {40, 40}, true,
         {{180, 280}, {219, 319}}, {{179, 300}, {220, 300}, {200, 279}, {200, 320}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The outside pixels are compared with black, so white left from the case before, here the
        // whole playfield, would fail them.
        ResetPlayfield();
        BindWhite();
        if (c.square) {
            DrawSquare(c.centre.x, c.centre.y, c.size.x);
        } else {
            DrawQuad(c.centre, c.size);
        }
        for (Pixel p : c.inside)
            EXPECT_TRUE(NearColour(ReadBack(p.x, p.y), kWhite)) << p.x << "," << p.y;
        for (Pixel p : c.outside)
            EXPECT_TRUE(NearColour(ReadBack(p.x, p.y), kBlack)) << p.x << "," << p.y;
    }
    ResetPlayfield();
}

TEST(DrawQuad, ShowsImagesUpright) {
    EnterFreshDir();
    // One column, two rows: the first row in the file is the top of the picture.
    WriteFile("data/Upright.png", RgbaPng(1, 2, {{255, 0, 0, 255}, {0, 0, 255, 255}}));
    ResetPlayfield();
    GetTexture("Upright.png")->Bind(0);
    DrawQuad(Vec2f(512, 384), Vec2f(1024, 768));
    // The heights 576 and 192 are the middles of the upper and lower halves, far from the seam at
    // 384 where filtering could mix the two rows.
    EXPECT_TRUE(NearColour(ReadBack(512, 576), Rgba{255, 0, 0, 255}));
    EXPECT_TRUE(NearColour(ReadBack(512, 192), Rgba{0, 0, 255, 255}));
    ResetPlayfield();
}

class DrawNumberTest : public testing::Test {
protected:
    // Takes the minus sign as well as digits, since the texts below contain both.
    static Rgba CharColour(char c) { return DigitColour(c); }

    // The images are written once for the whole fixture, but the directory is entered and the
    // images loaded again before each test, because other tests change the working directory.
    void SetUp() override {
        static std::string dir;
        if (dir.empty()) {
            dir = TempDir();
            WriteDigitImages(dir);
        }
        EnterDir(dir);
        LoadDigitImagesAfresh();
        ResetPlayfield();
    }
    void TearDown() override { ResetPlayfield(); }
};

TEST_F(DrawNumberTest, PlacesOneImagePerCharacterSideBySide) {
    struct Case {
        // Not used when drawnAsText is set; the date row's 0 only labels its trace.
        int value;
        // The position is the centre of the first character, not the left end of the number.
        Vec2f position, size;
        const char* text;
        bool drawnAsText;  // the records' columns: the text itself
    };
    const Case cases[] = {
        {305, {64, 660}, {32, 64}, "305", false},
        {0, {300, 200}, {32, 64}, "0", false},
        {-7, {500, 100}, {20, 40}, "-7", false},
        {1234567890, {40, 400}, {30, 30}, "1234567890", false},
        {0, {740, 300}, {18, 36}, "2026-12-14", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ResetPlayfield();
        testing::internal::CaptureStdout();
        if (c.drawnAsText) {
            DrawDigits(c.text, c.position, c.size);
        } else {
            DrawNumber(c.value, c.position, c.size);
        }
        // Drawing must print nothing, so a message about an image that failed to load fails the
        // case too.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        int count = static_cast<int>(std::string(c.text).size());
        int y = static_cast<int>(c.position.y);
        for (int i = 0; i < count; ++i) {
            // Centre of character i: for 305 at x 64, 32 wide, these are 64, 96 and 128.
            int x = static_cast<int>(c.position.x + i * c.size.x);
            EXPECT_TRUE(NearColour(ReadBack(x, y), CharColour(c.text[i]))) << "character " << i;
        }
        // Nothing before the first, after the last, above or below.
        int left = static_cast<int>(c.position.x - c.size.x / 2);
        // The last centre lies count - 1 widths after the first and its image reaches half a width
        // further, hence count - 0.5. For 305 the number covers 64 - 16 = 48 up to but not
        // including 64 + 2.5 * 32 = 144: pixels 47 and 144 are black, 48 and 143 coloured.
        int right = static_cast<int>(c.position.x + (count - 0.5f) * c.size.x);
        int top = static_cast<int>(c.position.y + c.size.y / 2);
        int bottom = static_cast<int>(c.position.y - c.size.y / 2);
        EXPECT_TRUE(NearColour(ReadBack(left - 1, y), kBlack));
        EXPECT_TRUE(NearColour(ReadBack(left, y), CharColour(c.text[0])));
        EXPECT_TRUE(NearColour(ReadBack(right - 1, y), CharColour(c.text[count - 1])));
        EXPECT_TRUE(NearColour(ReadBack(right, y), kBlack));
        // Above and below are probed only in the first character's column. For 305 the rows run
        // from 628 to 691, so 692 and 627 must be black.
        EXPECT_TRUE(NearColour(ReadBack(static_cast<int>(c.position.x), top), kBlack));
        EXPECT_TRUE(NearColour(ReadBack(static_cast<int>(c.position.x), bottom - 1), kBlack));
    }
}

TEST_F(DrawNumberTest, DigitsTouchWithoutGaps) {
    // 305 at (64, 660), 32 wide: 3 over x 48..79, 0 over 80..111, 5 over 112..143.
    DrawNumber(305, Vec2f(64, 660), Vec2f(32, 64));
    const struct {
        int x;
        // Pixels on both sides of each seam, 79 and 80, then 111 and 112: a gap or overlap of a
        // single pixel changes one of them.
        char c;
    } edges[] = {{79, '3'}, {80, '0'}, {111, '0'}, {112, '5'}, {143, '5'}};
    for (auto e : edges) EXPECT_TRUE(NearColour(ReadBack(e.x, 660), CharColour(e.c))) << e.x;
}

// The world view's rows laid out in the game's letters: whatever the board
// sends (the widest names, ranks and totals, letters of two bytes), the
// parts of a row stay apart and within their column.
#include <gtest/gtest.h>

#include <string>

#include "render/glyph_text.h"
#include "world_view/world_view_state.h"

namespace {

TEST(WorldLines, TheRanksNamesAndTotalsOfARowStayApartAndWithinTheColumn) {
    const std::string wide(24, 'W');
    const struct {
        int rank;
        const char* name;
        long total;
    } rows[] = {{1, "Ann", 5},
                {10, wide.c_str(), 999999999},
                {999999999, wide.c_str(), -999999999},
                {7, "Mmmmmmmmmmmmmmmmmmmmmmmm", 123456},
                {3, "\xC3\x96l\xC3\xA7\xC3\xBC\xC3\xB1 \xC3\x89\xC3\xA9", 42}};
    const float h = kWorldRowStep;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        sWorldRow row;
        row.rank = r.rank;
        row.name = r.name;
        row.total = r.total;
        const sWorldLine line = WorldLine(row);
        const float rankRight = line.rankAt + GlyphTextWidth(line.rank, h);
        const float nameRight = line.nameAt + GlyphTextWidth(line.name, h) * line.squeeze;
        EXPECT_GE(line.rankAt, 0.0f);
        EXPECT_LE(rankRight, line.nameAt - kWorldGap + 0.01f);
        EXPECT_LE(nameRight, line.totalAt - kWorldGap + 0.01f);
        EXPECT_NEAR(line.totalAt + GlyphTextWidth(line.total, h), kWorldColumn, 0.01f);
        EXPECT_GT(line.squeeze, 0.3f) << "still readable";
        EXPECT_LE(line.squeeze, 1.0f);
    }
}

TEST(WorldLines, ShortNamesKeepTheirWidthAndNamesOfOneRankStartTogether) {
    sWorldRow a, b;
    a.rank = 1;
    a.name = "Bo";
    a.total = 1;
    b.rank = 10;
    b.name = "Zed_the-Great.2";
    b.total = 999999999;
    const sWorldLine la = WorldLine(a), lb = WorldLine(b);
    EXPECT_EQ(la.squeeze, 1.0f);
    EXPECT_EQ(lb.squeeze, 1.0f);
    EXPECT_EQ(la.nameAt, lb.nameAt) << "ranks of up to three digits leave the names in one column";
    // Digits share one advance: totals right against the edge line up digit by digit.
    EXPECT_FLOAT_EQ(GlyphAdvance('1'), GlyphAdvance('8'));
}

TEST(WorldLines, ALetterOfTwoBytesTakesOnePlace) {
    // The name column was once padded by bytes: an accented name's total stood
    // apart from the others'. Each letter moves the pen once.
    EXPECT_FLOAT_EQ(GlyphTextWidth("\xC3\xA9", 10), GlyphAdvance(0xE9) * 10);
    EXPECT_TRUE(GlyphDrawn(0xE9));
    EXPECT_FALSE(GlyphDrawn(' '));
    EXPECT_GT(GlyphAdvance(' '), 0.0f);
    EXPECT_GT(GlyphAdvance('W'), GlyphAdvance('i'));
    // A broken byte is one character with no letter, and the text goes on.
    EXPECT_FLOAT_EQ(GlyphTextWidth("a\xC3", 10), (GlyphAdvance('a') + GlyphAdvance(0xFFFD)) * 10);
}

TEST(WorldLines, EachFixedLineKeepsItsOwnSqueeze) {
    // Two help lines of one length once shared the measure of whichever was drawn first.
    static const char wide[] = "WWWWWWWWWWWWWWWWWWWW", narrow[] = "iiiiiiiiiiiiiiiiiiii";
    const float h = 28, width = GlyphTextWidth(narrow, h);
    ASSERT_LT(width, GlyphTextWidth(wide, h));
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(FixedLineSqueeze(narrow, h, width), 1.0f);
        EXPECT_FLOAT_EQ(FixedLineSqueeze(wide, h, width), width / GlyphTextWidth(wide, h));
        // The same words at another size or in another room are measured again.
        EXPECT_EQ(FixedLineSqueeze(wide, h, 2 * GlyphTextWidth(wide, h)), 1.0f);
        EXPECT_FLOAT_EQ(FixedLineSqueeze(wide, 2 * h, width), width / GlyphTextWidth(wide, 2 * h));
    }
}

}  // namespace

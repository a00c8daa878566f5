// The score table's format and ranking, and the game's total.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/world.h"
#include "saves/scores.h"
#include "tests/unit/score_rows.h"

namespace {

// Checks the score table as text and as a ranked list, without touching the disk, and then the
// running total kept by sGameWorld. Parsing must undo formatting byte for byte, accept rows in any
// order and tell a damaged table from one with a higher version. InsertScore, RankIn and
// RanksAbove have to agree on one order: total first, then levels cleared, then age. The last test
// walks a three-level game from start to end.
TEST(ScoreTable, ReadsWhatItWritesAndKeepsRankOrder) {
    ScoreTable table;
    ASSERT_EQ(ParseScoreTable(kGoodTable, table), PlayerFileRead::kOk);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].total, 5200);
    EXPECT_EQ(table[0].cleared, 2);
    EXPECT_EQ(table[0].level, 3);
    EXPECT_EQ(table[0].seconds, 301);
    EXPECT_EQ(table[1].id, "20261214140211-78");
    EXPECT_EQ(FormatScoreTable(table), kGoodTable);

    // Edited out of order by hand: read in rank order.
    ASSERT_EQ(ParseScoreTable("glowchain scores 1\n1 0 1 1 2026-12-14T13:57:50Z 1-1\n"
                              "7 0 1 1 2026-12-14T13:57:50Z 1-2\n",
                              table),
              PlayerFileRead::kOk);
    // A 7 in front also shows that parsing replaces the old contents, since the 5200 from the
    // first parse would rank above it.
    EXPECT_EQ(table[0].total, 7);
    // Windows line ends, an empty table.
    EXPECT_EQ(ParseScoreTable("glowchain scores 1\r\n900 0 1 12 2026-12-14T14:02:11Z 9-9\r\n", table),
              PlayerFileRead::kOk);
    EXPECT_EQ(ParseScoreTable("glowchain scores 1\n", table), PlayerFileRead::kOk);
    EXPECT_TRUE(table.empty());
}

// The version in the header decides before any row is looked at, so a newer table may hold lines
// this parser cannot read. In a version 1 table one bad row condemns the whole.
TEST(ScoreTable, TellsDamagedFromNewer) {
    const std::string row = "900 0 1 12 2026-12-14T14:02:11Z 20261214140211-78\n";
    std::string eleven = "glowchain scores 1\n";
    // Every row is valid and has its own id, so the count alone makes this table damaged.
    for (int i = 0; i < 11; ++i) eleven += std::to_string(i) + " 0 1 1 2026-12-14T14:02:11Z 1-" + std::to_string(i) + "\n";
    struct Case {
        const char* what;
        std::string bytes;
        PlayerFileRead want;
    } cases[] = {
        {"empty", "", PlayerFileRead::kDamaged},
        {"no header", row, PlayerFileRead::kDamaged},
        {"cut in the middle of a line", std::string(kGoodTable).substr(0, 60), PlayerFileRead::kDamaged},
        {"header cut", "glowchain scor", PlayerFileRead::kDamaged},
        {"binary", std::string("\x7f" "ELF\0\1\2\3\n", 9), PlayerFileRead::kDamaged},
        {"version 0", "glowchain scores 0\n", PlayerFileRead::kDamaged},
        {"version not a number", "glowchain scores x\n", PlayerFileRead::kDamaged},
        {"newer", "glowchain scores 2\nwhatever comes in version 2\n", PlayerFileRead::kNewer},
        {"much newer", "glowchain scores 917\n", PlayerFileRead::kNewer},
        {"huge total", "glowchain scores 1\n99999999999999999999 0 1 12 2026-12-14T14:02:11Z 1-1\n",
         PlayerFileRead::kDamaged},
        {"total above int", "glowchain scores 1\n2147483648 0 1 12 2026-12-14T14:02:11Z 1-1\n", PlayerFileRead::kDamaged},
        {"negative count", "glowchain scores 1\n5 -1 1 12 2026-12-14T14:02:11Z 1-1\n", PlayerFileRead::kDamaged},
        {"missing field", "glowchain scores 1\n5 0 1 2026-12-14T14:02:11Z 1-1\n", PlayerFileRead::kDamaged},
        {"extra field", "glowchain scores 1\n5 0 1 1 2026-12-14T14:02:11Z 1-1 x\n", PlayerFileRead::kDamaged},
        {"double space", "glowchain scores 1\n5  0 1 1 2026-12-14T14:02:11Z 1-1\n", PlayerFileRead::kDamaged},
        {"bad date", "glowchain scores 1\n5 0 1 1 2026-12-14 14:02:11 1-1\n", PlayerFileRead::kDamaged},
        {"id that could name a path", "glowchain scores 1\n5 0 1 1 2026-12-14T14:02:11Z ../x\n", PlayerFileRead::kDamaged},
        {"same id twice", "glowchain scores 1\n5 0 1 1 2026-12-14T14:02:11Z 1-1\n6 0 1 1 2026-12-14T14:02:11Z 1-1\n",
         PlayerFileRead::kDamaged},
        {"eleven rows", eleven, PlayerFileRead::kDamaged},
        {"blank line", std::string(kGoodTable) + "\n", PlayerFileRead::kDamaged},
    };
    for (const Case& c : cases) {
        ScoreTable table;
        EXPECT_EQ(ParseScoreTable(c.bytes, table), c.want) << c.what;
        // Nothing is handed out even when good rows come before the fault, as with the repeated
        // id.
        EXPECT_TRUE(table.empty()) << c.what;
    }
}

TEST(ScoreTable, RanksByTotalThenClearedAndKeepsTen) {
    ScoreTable table;
    std::vector<std::string> left;
    EXPECT_EQ(InsertScore(table, Row(100, 1), left), 1);
    EXPECT_EQ(InsertScore(table, Row(300, 0), left), 1);
    EXPECT_EQ(InsertScore(table, Row(100, 2, "a-1"), left), 2);  // more levels cleared
    EXPECT_EQ(InsertScore(table, Row(100, 1, "a-2"), left), 4);  // an equal result ranks below the older
    EXPECT_EQ(RankIn(table, 100, 1), 5);
    EXPECT_EQ(RankIn(table, 301, 0), 1);
    EXPECT_TRUE(left.empty());
    // Totals 50 down to 45 join the four rows above and fill the table to ten without pushing
    // anyone out.
    for (int i = 0; i < 6; ++i) InsertScore(table, Row(50 - i), left);
    ASSERT_EQ(table.size(), 10u);
    EXPECT_TRUE(left.empty());
    EXPECT_EQ(RankIn(table, 45, 0), 0);  // equal to the tenth: below it, out
    // A better one pushes the tenth out; a worse one never enters.
    EXPECT_EQ(InsertScore(table, Row(60), left), 5);
    EXPECT_EQ(left, std::vector<std::string>{Row(45).id});
    // Emptied so that the next check sees only the id from the insert that follows.
    left.clear();
    // A result that does not make the table comes back as its own id in left with rank 0, so
    // whoever removes files by these ids needs no special case.
    EXPECT_EQ(InsertScore(table, Row(-20), left), 0);
    EXPECT_EQ(left, std::vector<std::string>{Row(-20).id});
    // Neighbours may be equal, so the check is that no row ranks above the one before it, not that
    // each is strictly lower.
    for (size_t i = 1; i < table.size(); ++i) EXPECT_FALSE(RanksAbove(table[i], table[i - 1]));
}

TEST(ScoreTable, IdsAndDatesAreUtc) {
    EXPECT_EQ(ScoreDate(0), "1970-01-01T00:00:00Z");
    // The same second serves both calls: the id starts with the digits of this date with the
    // punctuation dropped, and the second argument follows the dash.
    EXPECT_EQ(ScoreDate(1797256670), "2026-12-14T13:57:50Z");
    EXPECT_EQ(ScoreRowId(1797256670, 4242), "20261214135750-4242");
}

// The game's total: the scores at every level advance plus the current level's above zero.
TEST(GameTotal, AddsTheClearedLevelsAndThePositiveCurrentScore) {
    sGameWorld w;
    w.levelGoals = {100, 200, 300};
    w.levelFolders = {"a/", "b/", "c/"};
    EXPECT_EQ(w.GameTotal(), 0);
    EXPECT_EQ(w.LevelReached(), 1);
    // A score below zero takes nothing away from the total.
    w.score = -335;
    EXPECT_EQ(w.GameTotal(), 0);
    w.score = 130;
    // 130 passes the first goal of 100. False means that levels remain, and the total stays 130
    // rather than 260 because the score that cleared the level is not counted again as the current
    // one.
    EXPECT_FALSE(w.UpdateLevelProgress());
    EXPECT_EQ(w.LevelsCleared(), 1);
    EXPECT_EQ(w.GameTotal(), 130);
    w.score = 50;
    EXPECT_EQ(w.GameTotal(), 180);
    w.score = 210;
    w.UpdateLevelProgress();
    w.score = 305;
    EXPECT_TRUE(w.UpdateLevelProgress());  // the last level: the score stays, counted once
    // 645 in all. Adding the remaining 305 once more as the current score would give 950.
    EXPECT_EQ(w.GameTotal(), 130 + 210 + 305);
    EXPECT_EQ(w.LevelsCleared(), 3);
    // There is no fourth level to reach, so this stays at the last one while the cleared count
    // catches up with it.
    EXPECT_EQ(w.LevelReached(), 3);
}

}  // namespace

// Both scripted players through a whole game each, side by side: the difficulty
// curve the level files are tuned for. A game takes a few hundred thousand
// frames' worth of game time, so every game is played once for the whole suite.
#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/world.h"
#include "tests/support/game_process.h"

namespace {

struct sCleared {
    int level;
    double seconds;
    int score;
    int hits;
    int longestChain;
};

// The starting values mark what was not seen: status -1 is no exit status yet, reachedLevel 0 no
// closing line.
struct sGame {
    std::string output;
    int status = -1;
    std::vector<sCleared> cleared;
    int reachedLevel = 0;
    int finalScore = 0;
    std::vector<std::string> badLines;  // lines in neither of the two forms
};

// Takes the lines in order. The closing line sets reachedLevel, after which neither form matches
// any more, so whatever follows it lands in badLines.
sGame Parse(const std::string& output, int status) {
    // The seconds need exactly one decimal, as in 41.3, and the score may be negative; a line in
    // any other shape is a bad line.
    static const std::regex kCleared(R"(level (\d+) cleared at (\d+\.\d) s score (-?\d+) hits (\d+) longest chain (\d+))");
    static const std::regex kReached(R"(reached level (\d+) score (-?\d+))");
    sGame game;
    game.output = output;
    game.status = status;
    std::istringstream lines(output);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        if (game.reachedLevel == 0 && std::regex_match(line, m, kCleared)) {
            game.cleared.push_back({std::stoi(m[1]), std::stod(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])});
        } else if (game.reachedLevel == 0 && std::regex_match(line, m, kReached)) {
            game.reachedLevel = std::stoi(m[1]);
            game.finalScore = std::stoi(m[2]);
        } else {
            game.badLines.push_back(line);
        }
    }
    return game;
}

// Runs in the game's folder. The error output is joined to the rest, so a warning becomes a bad
// line and fails ExpectWellFormed.
sGame Play(const std::string& player) {
    int status = -1;
    std::string out = Shell("cd '" GLOWCHAIN_GAME_DIR "' && '" AUTOPLAY_BINARY "' " + player + " 2>&1", &status);
    return Parse(out, status);
}

// Holds the finished games in static members: SetUpTestSuite fills them before the first test, the
// tests only read them, and TearDownTestSuite deletes them.
class Balance : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The steady player twice: the second game must repeat the first exactly.
        auto steady = std::async(std::launch::async, Play, "steady");
        auto steadyAgain = std::async(std::launch::async, Play, "steady");
        auto casual = std::async(std::launch::async, Play, "casual");
        // get() waits for its game. All three already run in threads of their own, so the set-up
        // takes about as long as the slowest one.
        steady_ = new sGame(steady.get());
        steadyAgain_ = new sGame(steadyAgain.get());
        casual_ = new sGame(casual.get());
        std::printf("steady:\n%scasual:\n%s", steady_->output.c_str(), casual_->output.c_str());

        // The goals are read from the level list, so a changed goal score changes what the tests
        // expect.
        sGameWorld world;
        world.Setup(GLOWCHAIN_GAME_DIR "/whois.vimt");
        goals_ = world.levelGoals;
    }
    static void TearDownTestSuite() {
        delete steady_;
        delete steadyAgain_;
        delete casual_;
    }

    // The parts every game shares: its lines, levels in order, each cleared at its goal.
    static void ExpectWellFormed(const sGame& game) {
        EXPECT_EQ(game.status, 0);
        EXPECT_TRUE(game.badLines.empty()) << "unexpected line: " << game.badLines.front();
        // ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_NE(game.reachedLevel, 0) << "no closing line";
        // Two levels cleared means level 3 was reached; after all five the closing line says 6.
        EXPECT_EQ(game.reachedLevel, static_cast<int>(game.cleared.size()) + 1);
        double before = 0.0;
        for (size_t i = 0; i < game.cleared.size(); ++i) {
            const sCleared& c = game.cleared[i];
            EXPECT_EQ(c.level, static_cast<int>(i) + 1);
            EXPECT_GT(c.seconds, before);
            before = c.seconds;
            ASSERT_LT(i, goals_.size());
            EXPECT_GE(c.score, goals_[i]) << "level " << c.level;
            EXPECT_GT(c.hits, 0);
            EXPECT_GT(c.longestChain, 0);
        }
    }

    // The times count from the start of the game: levels cleared at 40.0 and 95.5 took 40.0 and
    // 55.5 seconds. i must be below cleared.size().
    static double LevelSeconds(const sGame& game, size_t i) {
        return game.cleared[i].seconds - (i == 0 ? 0.0 : game.cleared[i - 1].seconds);
    }

    static sGame* steady_;
    static sGame* steadyAgain_;
    static sGame* casual_;
    static std::vector<int> goals_;
};

sGame* Balance::steady_ = nullptr;
sGame* Balance::steadyAgain_ = nullptr;
sGame* Balance::casual_ = nullptr;
std::vector<int> Balance::goals_;

TEST_F(Balance, GamesPrintTheirLevelsInOrder) {
    ASSERT_EQ(goals_.size(), 5u);
    ExpectWellFormed(*steady_);
    ExpectWellFormed(*casual_);
}

TEST_F(Balance, SameGameEveryTime) {
    // Two games that printed nothing would compare equal below, so empty output is ruled out
    // first.
    EXPECT_FALSE(steady_->output.empty());
    EXPECT_EQ(steady_->output, steadyAgain_->output);
}

TEST_F(Balance, SteadyClearsAllFiveBeforeTheEndAndLevelOneIsTheQuickest) {
    const sGame& g = *steady_;
    // Ends the test unless indexes 0 to 4 exist, which the loop below reads.
    ASSERT_EQ(g.cleared.size(), 5u) << g.output;
    EXPECT_LT(g.cleared.back().seconds, 300.0);
    for (size_t i = 1; i < 5; ++i)
        EXPECT_GE(LevelSeconds(g, i), LevelSeconds(g, 0)) << "level " << i + 1 << " went quicker than level 1";
}

TEST_F(Balance, CasualClearsLevelOneWithinTwoMinutesButNotAllFive) {
    const sGame& g = *casual_;
    ASSERT_GE(g.cleared.size(), 1u) << g.output;
    // The time of the first cleared level is also its length, since it counts from the start of
    // the game.
    EXPECT_LE(g.cleared[0].seconds, 120.0);
    EXPECT_LT(g.cleared.size(), 5u);
}

}  // namespace

// The score table and the volume setting, end to end: the real game under the
// test X server with its player folders in a temporary folder of the test's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/game_process.h"
#include "tests/support/play_checks.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct sResultLine {
    int level = -1, cleared = -1, total = -1, rank = -1;
};

// Every "result: level L cleared C total T rank R" line of the output.
std::vector<sResultLine> ResultLines(const std::string& output) {
    std::vector<sResultLine> lines;
    static const std::regex kLine(R"(^result: level (\d+) cleared (\d+) total (-?\d+) rank (\d+)$)");
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_match(line, m, kLine))
            lines.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])});
    }
    return lines;
}

class ScoresTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = TempDir();
        env_ = {"XDG_DATA_HOME=" + home_ + "/data", "XDG_CONFIG_HOME=" + home_ + "/config"};
    }
    std::string Table() const { return home_ + "/data/glowchain/scores.txt"; }
    std::string Settings() const { return home_ + "/config/glowchain/settings.txt"; }
    std::unique_ptr<GameProcess> Start() {
        auto game = std::make_unique<GameProcess>(MakeGameDir(true), env_);
        window_ = game->WaitForWindow(30s);
        EXPECT_NE(window_, "") << game->Output();
        return game;
    }
    // The click on the splash screen, then a few sweeps that may score. A
    // click inside one long start-up frame is not seen: clicked again in the
    // corner, where no enemy comes, which does nothing once play runs.
    void Play(GameProcess& game, int sweeps) {
        std::this_thread::sleep_for(800ms);
        game.MouseMove(1000, 20);
        for (int i = 0; i < 3; ++i) {
            game.Click();
            std::this_thread::sleep_for(400ms);
        }
        std::this_thread::sleep_for(800ms);
        for (int i = 0; i < sweeps; ++i) SweepArena(game, [] { return false; });
    }
    std::string home_;
    std::vector<std::string> env_;
    std::string window_;
};

// Escape and closing the window both record the game; quitting on the splash
// screen does not; the next start shows the best total on its splash screen.
TEST_F(ScoresTest, EveryWayOutAfterTheClickRecordsTheGame) {
    auto first = Start();
    EXPECT_TRUE(WaitForSplash(*first));
    Image emptySplash = first->Screenshot();
    Play(*first, 2);
    QuitGame(*first);
    auto lines = ResultLines(first->Output());
    ASSERT_EQ(lines.size(), 1u) << first->Output();
    EXPECT_EQ(lines[0].rank, 1);
    EXPECT_EQ(lines[0].level, 1 + lines[0].cleared);
    EXPECT_EQ(ScoreTableTotals(Table()), std::vector<int>{lines[0].total});

    auto second = Start();
    Play(*second, 0);
    Shell(std::string(GLOWCHAIN_CLOSEWIN) + " " + window_);
    EXPECT_EQ(second->WaitExit(15s), 0) << second->Output();
    auto secondLines = ResultLines(second->Output());
    ASSERT_EQ(secondLines.size(), 1u) << second->Output();
    EXPECT_EQ(secondLines[0].total, 0);  // no sweep, nothing scored
    const std::vector<int> want = {lines[0].total, 0};
    EXPECT_EQ(ScoreTableTotals(Table()), want);
    EXPECT_EQ(secondLines[0].rank, 2);
    // Each row keeps its game's replay, named after its id, beside the last one.
    {
        std::ifstream table(Table());
        std::string line, total, cleared, level, seconds, date, id;
        std::getline(table, line);
        int rows = 0;
        while (table >> total >> cleared >> level >> seconds >> date >> id) {
            ++rows;
            EXPECT_TRUE(fs::is_regular_file(home_ + "/data/glowchain/replays/" + id)) << id;
        }
        EXPECT_EQ(rows, 2);
        EXPECT_TRUE(fs::is_regular_file(home_ + "/data/glowchain/replays/last"));
    }

    // The splash screen now shows the best total: the heading row of its panel
    // (window rows 270 to 340, right half) differs from the first start's.
    auto third = Start();
    EXPECT_TRUE(WaitForSplash(*third));
    Image bestSplash = third->Screenshot();
    ASSERT_EQ(bestSplash.width, emptySplash.width);
    EXPECT_GT(MeanDifference(emptySplash, bestSplash, 500, 275, 900, 335), 4.0);
    EXPECT_LT(MeanDifference(emptySplash, bestSplash, 0, 380, 1024, 768), 1.0) << "only the best total changes";
    QuitGame(*third);
    EXPECT_TRUE(ResultLines(third->Output()).empty()) << third->Output();
    EXPECT_EQ(ScoreTableTotals(Table()), want);

    // And the terminal's view of it.
    std::string env;
    for (const std::string& kv : env_) env += kv + " ";
    int status = -1;
    std::string printed = Shell("env " + env + GLOWCHAIN_BINARY " --scores", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(printed.find("Best results (" + Table() + "):"), std::string::npos) << printed;
    EXPECT_EQ(Count(printed, "Z\n"), 2) << printed;  // the two rows, each ending with its date
}

// Damaged, newer and unusable tables: the game starts, says so in one line,
// plays, and the old file is kept (moved aside, or left where it was).
// Output into a pipe nobody reads any more (a terminal's "| tee" ended by the
// same Ctrl+C, or "| head") neither stops the game nor what it saves.
TEST_F(ScoresTest, AClosedOutputStopsNeitherTheGameNorItsSaving) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        GameProcess game(MakeGameDir(true), env_,
                         {"/bin/sh", "-c", "'" GLOWCHAIN_BINARY "' | head -c 0"});
        ASSERT_NE(game.WaitForWindow(30s), "") << game.Output();
        Play(game, 1);
        QuitGame(game);
        EXPECT_EQ(ScoreTableTotals(Table()).size(), static_cast<std::size_t>(run + 1));
        EXPECT_TRUE(fs::is_regular_file(home_ + "/data/glowchain/replays/last"));
    }
}

TEST_F(ScoresTest, BrokenTablesAreReportedAndNeverLost) {
    const std::string good = "glowchain scores 1\n500 1 2 300 2026-12-14T13:57:50Z 20261214135750-1\n";
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
        const char* line;
        bool movedAside;  // else left where it was, and nothing written
    } cases[] = {
        {"empty", [](const std::string& p) { WriteFile(p, ""); }, "was damaged or unreadable; moved to", true},
        {"cut in a line", [&](const std::string& p) { WriteFile(p, good.substr(0, good.size() - 9)); },
         "was damaged or unreadable; moved to", true},
        {"binary garbage", [](const std::string& p) { WriteFile(p, std::string("\x89PNG\r\n\x1a\n\0\xff\xfe", 11)); },
         "was damaged or unreadable; moved to", true},
        {"huge number",
         [](const std::string& p) {
             WriteFile(p, "glowchain scores 1\n99999999999999999999999 0 1 1 2026-12-14T13:57:50Z 1-1\n");
         },
         "was damaged or unreadable; moved to", true},
        {"newer version", [](const std::string& p) { WriteFile(p, "glowchain scores 2\nsomething new\n"); },
         "is from a newer version of the game; left alone", false},
        {"folder in its place", [](const std::string& p) { fs::create_directories(p + "/inside"); },
         "is not a regular file; left alone", false},
        {"read-only folder",
         [&](const std::string& p) {
             WriteFile(p, good);
             // Root writes into a 0500 folder anyway; the immutable flag stops root too.
             chmod(fs::path(p).parent_path().c_str(), 0500);
             if (geteuid() == 0) Shell("chattr +i '" + fs::path(p).parent_path().string() + "'");
         },
         "scores: cannot lock", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const std::string folder = home_ + "/data/glowchain";
        c.make(Table());
        std::string before = fs::is_regular_file(Table()) ? ReadWholeFile(Table()) : "";
        {
            auto game = Start();
            Play(*game, 0);
            QuitGame(*game);
            EXPECT_NE(game->Output().find(c.line), std::string::npos) << game->Output();
            auto lines = ResultLines(game->Output());
            ASSERT_EQ(lines.size(), 1u) << game->Output();
            EXPECT_EQ(lines[0].rank, c.movedAside ? 1 : 0);
        }
        Shell("chattr -i '" + folder + "' 2>/dev/null");
        chmod(folder.c_str(), 0700);
        int aside = 0;
        for (const auto& e : fs::directory_iterator(folder)) {
            if (e.path().filename().string().rfind("scores.txt.damaged-", 0) != 0) continue;
            ++aside;
            EXPECT_EQ(ReadWholeFile(e.path()), before);
        }
        EXPECT_EQ(aside, c.movedAside ? 1 : 0);
        if (c.movedAside) {
            EXPECT_EQ(ScoreTableTotals(Table()), std::vector<int>{0});
        } else if (fs::is_regular_file(Table())) {
            EXPECT_EQ(ReadWholeFile(Table()), before);
        } else {
            EXPECT_TRUE(fs::is_directory(Table()));
        }
    }
}

// With no home at all the game says so once and plays on.
TEST_F(ScoresTest, WithoutAHomeTheGamePlaysWithoutSaving) {
    env_ = {"HOME=", "XDG_DATA_HOME=", "XDG_CONFIG_HOME="};
    auto game = Start();
    EXPECT_TRUE(game->WaitForOutput("no home folder", 10s)) << game->Output();
    Play(*game, 0);
    game->HoldKey("minus", 300ms);
    QuitGame(*game);
    EXPECT_EQ(Count(game->Output(), "no home folder"), 1) << game->Output();
    auto lines = ResultLines(game->Output());
    ASSERT_EQ(lines.size(), 1u) << game->Output();
    EXPECT_EQ(lines[0].rank, 0);
}

// '-', '=' and M change the volume, show it and keep it for the next start.
TEST_F(ScoresTest, VolumeKeysAreShownSavedAndAppliedAtTheNextStart) {
    auto game = Start();
    EXPECT_TRUE(WaitForSplash(*game));
    Image before = game->Screenshot();
    for (int i = 0; i < 3; ++i) {
        game->HoldKey("minus", 150ms);
        std::this_thread::sleep_for(150ms);
    }
    EXPECT_TRUE(game->WaitForOutput("volume 7\n", 30s)) << game->Output();
    // The level shows in the top right corner (looked for until it is drawn).
    EXPECT_TRUE(HoldUntilShown(
        *game, [] {}, [] {},
        [&](const Image& shown) { return MeanDifference(before, shown, 820, 10, 1000, 46) > 4.0; }, 30s))
        << "the level should show";
    EXPECT_EQ(ReadWholeFile(Settings()), "glowchain settings 1\nvolume 7\nmuted no\n");
    game->HoldKey("m", 150ms);
    EXPECT_TRUE(game->WaitForOutput("volume 7 muted", 5s)) << game->Output();
    EXPECT_EQ(ReadWholeFile(Settings()), "glowchain settings 1\nvolume 7\nmuted yes\n");
    EXPECT_TRUE(HoldUntilShown(
        *game, [] {}, [] {},
        [&](const Image& shot) { return MeanDifference(before, shot, 820, 10, 1000, 46) < 1.0; }, 30s))
        << "the level hides again";
    QuitGame(*game);

    // Applied at the next start: muted, the mix is silent; = unmutes one step up.
    env_.push_back("SDL_AUDIODRIVER=disk");
    const std::string raw = home_ + "/out.raw";
    env_.push_back("SDL_DISKAUDIOFILE=" + raw);
    auto next = Start();
    std::this_thread::sleep_for(3000ms);
    const auto silentBytes = fs::file_size(raw);
    std::string silent = ReadWholeFile(raw);
    EXPECT_GT(silentBytes, 44100u);
    EXPECT_EQ(silent.find_first_not_of('\0'), std::string::npos) << "muted from the start";
    next->HoldKey("equal", 150ms);
    EXPECT_TRUE(next->WaitForOutput("volume 8\n", 5s)) << next->Output();
    std::this_thread::sleep_for(2000ms);
    std::string loud = ReadWholeFile(raw).substr(silent.size());
    EXPECT_NE(loud.find_first_not_of('\0'), std::string::npos) << "audible once unmuted";
    QuitGame(*next);
    EXPECT_EQ(ReadWholeFile(Settings()), "glowchain settings 1\nvolume 8\nmuted no\n");
}

}  // namespace

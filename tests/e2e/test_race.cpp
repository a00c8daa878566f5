// Racing a recorded run end to end: a whole scripted game raced from a file
// and a record raced from its row give the ghost's line, and every pace line
// is the difference of the two games' totals at that second, as the checks of
// both replays find them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "saves/course.h"
#include "tests/support/fifo_lines.h"
#include "tests/support/files.h"
#include "tests/support/game_process.h"

using namespace std::chrono_literals;

namespace {

std::vector<std::string> Lines(const std::string& output, const std::string& start) {
    std::vector<std::string> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(start, 0) == 0) found.push_back(line);
    return found;
}

// The check of a replay, with its course; the result line's total.
sCourse CheckedCourse(const std::string& dir, const std::string& replay, int& total) {
    const std::string out = replay + ".course";
    GameProcess check(dir, {"DISPLAY", "SDL_AUDIODRIVER=nosuchdriver"},
                      {GLOWCHAIN_BINARY, "--replay", replay, "--check", "--course", out});
    EXPECT_EQ(check.WaitExit(300s), 0) << check.Output();
    const std::vector<std::string> result = Lines(check.Output(), "result: ");
    total = -1;
    if (!result.empty()) total = std::stoi(result.back().substr(result.back().find(" total ") + 7));
    sCourse course;
    EXPECT_TRUE(ReadCourse(ReadWholeFile(out), course));
    EXPECT_FALSE(course.points.empty());
    return course;
}

// Sweeps and flies until the line comes (or a minute and a half went by).
void PlayUntil(GameProcess& game, const std::string& line) {
    const auto start = std::chrono::steady_clock::now();
    auto over = [&] {
        return game.Output().find(line) != std::string::npos || std::chrono::steady_clock::now() - start > 90s;
    };
    const char* keys[] = {"w", "d", "s", "a"};
    for (int round = 0; !over(); ++round) {
        game.KeyDown(keys[round % 4]);
        SweepArena(game, over, 3);
        game.KeyUp(keys[round % 4]);
    }
    game.MouseUp();
}

}  // namespace

TEST(Race, AFileRacedPacesTheGameByTheTotalsBothChecksFind) {
    const std::string dir = MakeGameDir(true);
    const std::string ghost = dir + "/steady.glowchain-replay";
    {
        GameProcess autoplay(dir, {}, {AUTOPLAY_BINARY, "steady", "--record", ghost});
        ASSERT_EQ(autoplay.WaitExit(600s), 0) << autoplay.Output();
    }
    int ghostTotal = 0;
    const sCourse ghostCourse = CheckedCourse(dir, ghost, ghostTotal);

    GameProcess game(dir, PlayerFolders(dir), {GLOWCHAIN_BINARY, "--race", ghost});
    ASSERT_NE(game.WaitForWindow(30s), "") << game.Output();
    // The course is found before the click, while the splash screen shows.
    std::this_thread::sleep_for(2s);
    game.MouseMove(512, 384);
    game.Click();
    PlayUntil(game, "pace: ");
    PlayUntil(game, " at 60 s");
    game.HoldKey("Escape", 300ms);
    ASSERT_EQ(game.WaitExit(60s), 0) << game.Output();
    // Taken now: a later process in the folder writes its own output there.
    const std::string output = game.Output();
    EXPECT_EQ(Lines(output, "ghost: "),
              std::vector<std::string>{"ghost: steady.glowchain-replay (a file, total " + std::to_string(ghostTotal) + ")"});

    int playedTotal = 0;
    const sCourse played = CheckedCourse(dir, dir + "/xdg-data/glowchain/replays/last", playedTotal);
    const std::vector<std::string> paces = Lines(output, "pace: ");
    ASSERT_EQ(paces.size(), 2u) << output;
    for (std::size_t i = 0; i < paces.size(); ++i) {
        const int second = 30 * static_cast<int>(i + 1);
        // The line comes after the first frame at or past its second.
        std::size_t at = 0;
        while (at < played.points.size() && played.points[at].ms < second * 1000) ++at;
        ASSERT_LT(at, played.points.size());
        const sCoursePoint& mine = played.points[at];
        std::size_t cursor = 0;
        const sCoursePoint* theirs = CourseAt(ghostCourse, mine.ms, cursor);
        ASSERT_NE(theirs, nullptr);
        char line[64];
        std::snprintf(line, sizeof line, "pace: %+d at %d s", mine.total - theirs->total, second);
        EXPECT_EQ(paces[i], line);
    }
    // The ghost left no mark on the game: its replay checks out (above) and the
    // game's line says the same total as the check.
    const std::vector<std::string> result = Lines(output, "result: ");
    ASSERT_EQ(result.size(), 1u) << output;
    EXPECT_NE(result[0].find(" total " + std::to_string(playedTotal) + " "), std::string::npos) << result[0];
}

// The same row exported: its replay, byte for byte, in the downloads folder.
TEST(Race, ARecordRacedFromItsRowIsTheNextGamesGhostAndExportsToDownloads) {
    const std::string dir = MakeGameDir(true);
    {
        // A short game, kept as the records' first row.
        GameProcess first(dir, PlayerFolders(dir));
        ASSERT_NE(first.WaitForWindow(30s), "") << first.Output();
        first.MouseMove(512, 384);
        first.Click();
        const auto start = std::chrono::steady_clock::now();
        SweepArena(first, [&] { return std::chrono::steady_clock::now() - start > 8s; }, 3);
        first.MouseUp();
        first.HoldKey("Escape", 300ms);
        ASSERT_EQ(first.WaitExit(60s), 0) << first.Output();
    }
    std::vector<std::string> env = PlayerFolders(dir);
    const std::string home = dir + "/home";
    std::filesystem::create_directories(home + "/Downloads");
    env.push_back("HOME=" + home);
    GameProcess game(dir, env);
    ASSERT_NE(game.WaitForWindow(30s), "") << game.Output();
    game.TapKey("Tab", 30ms);
    std::this_thread::sleep_for(500ms);
    game.TapKey("g", 30ms);
    ASSERT_TRUE(game.WaitForOutput("ghost chosen: ", 10s)) << game.Output();
    const std::string id = Lines(game.Output(), "ghost chosen: ").front().substr(14);
    const std::string kept = ReadWholeFile(dir + "/xdg-data/glowchain/replays/" + id);
    ASSERT_FALSE(kept.empty());
    for (int n = 1; n <= 2; ++n) {
        game.TapKey("x", 30ms);
        for (int i = 0; i < 100 && Lines(game.Output(), "export: ").size() < static_cast<std::size_t>(n); ++i)
            std::this_thread::sleep_for(50ms);
        const std::vector<std::string> exported = Lines(game.Output(), "export: ");
        ASSERT_EQ(exported.size(), static_cast<std::size_t>(n)) << game.Output();
        const std::string path = exported.back().substr(8);
        // Named for its day and total; a second export takes a name of its own.
        EXPECT_EQ(path.rfind(home + "/Downloads/glowchain-", 0), 0u) << path;
        EXPECT_NE(path.find("-total-"), std::string::npos) << path;
        EXPECT_EQ(path.size() > 19 && path.compare(path.size() - 17, 17, ".glowchain-replay") == 0, true) << path;
        if (n == 2) {
            EXPECT_NE(path, exported.front().substr(8));
        }
        EXPECT_EQ(ReadWholeFile(path), kept);
    }
    game.HoldKey("Escape", 200ms);
    std::this_thread::sleep_for(2s);
    game.MouseMove(512, 384);
    game.Click();
    ASSERT_TRUE(game.WaitForOutput("ghost: ", 20s)) << game.Output();
    const std::vector<std::string> line = Lines(game.Output(), "ghost: ");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].rfind("ghost: " + id + " (you, total ", 0), 0u) << line[0];
    game.HoldKey("Escape", 300ms);
    EXPECT_EQ(game.WaitExit(60s), 0) << game.Output();
}

// The end panel: from the end caption on, the game's curve beside the
// ghost's, in their two colours. The game's clock is moved on (a library
// preloaded into it) so that the end comes in moments.
TEST(Race, TheEndPanelShowsTheGamesCurveBesideTheGhosts) {
    const std::string dir = MakeGameDir(true);
    const std::string ghost = dir + "/steady.glowchain-replay";
    {
        GameProcess autoplay(dir, {}, {AUTOPLAY_BINARY, "steady", "--record", ghost});
        ASSERT_EQ(autoplay.WaitExit(600s), 0) << autoplay.Output();
    }
    FifoLines clock(dir, "clock");
    std::vector<std::string> env = PlayerFolders(dir);
    for (const std::string& e : {std::string("LD_PRELOAD=" GLOWCHAIN_CLOCK_JUMP), "CLOCK_JUMP_FIFO=" + clock.fifo(),
                                 "CLOCK_JUMP_DONE=" + clock.done()})
        env.push_back(e);
    GameProcess game(dir, env, {GLOWCHAIN_BINARY, "--race", ghost});
    ASSERT_NE(game.WaitForWindow(30s), "") << game.Output();
    ASSERT_TRUE(game.WaitForOutput("ait:10", 10s));
    std::this_thread::sleep_for(2s);
    game.MouseMove(512, 384);
    game.Click();
    ASSERT_TRUE(game.WaitForOutput("ghost: ", 20s)) << game.Output();
    // A second a frame up to just past the end caption at 300 s.
    clock.Send("jump 300500 1000", 120s);
    std::this_thread::sleep_for(500ms);
    const Image shot = game.Screenshot();
    const auto [w, h] = game.WindowSize();
    ASSERT_GT(w, 0);
    // The panel's playfield box (x 262 to 762, y 18 to 124 with y up) in the window.
    const int x0 = 262 * w / 1024, x1 = 762 * w / 1024, y0 = h - 130 * h / 768, y1 = h - 14 * h / 768;
    int mine = 0, theirs = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = shot.At(x, y);
            if (p[1] > 170 && p[0] < 160 && p[2] > 120) ++mine;
            if (p[0] > 170 && p[2] > 150 && p[1] < 170) ++theirs;
        }
    }
    EXPECT_GT(mine, 40) << "the game's curve";
    EXPECT_GT(theirs, 40) << "the ghost's curve";
    EXPECT_EQ(game.WaitExit(60s), 0) << game.Output();
}

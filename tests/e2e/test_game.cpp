// The real game with its content, under the test X server, driven with xdotool:
// starting, playing, taps, resizing, and a whole game to its end.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "saves/replay_file.h"
#include "tests/e2e/game_test.h"
#include "tests/support/files.h"
#include "tests/support/play_checks.h"

using namespace std::chrono_literals;

namespace {

TEST_F(GameTest, StartsOnTheSplashScreen) {
    auto game = Start();
    EXPECT_TRUE(WaitForSplash(*game));
    Image shot = game->Screenshot();
    ASSERT_EQ(shot.width, 1024);
    EXPECT_GT(LitShare(shot, 0, 0, 1024, 768), 0.3) << "the splash screen should fill the window";
    EXPECT_EQ(game->Output().find("OH SHIT"), std::string::npos) << game->Output();
    QuitGame(*game);
}

TEST_F(GameTest, AClickStartsPlayWithTheTutorialAndDMovesTheShip) {
    auto game = Start();
    EXPECT_TRUE(WaitForSplash(*game));
    Image splash = game->Screenshot();
    game->MouseMove(900, 700);
    game->Click();

    // Play replaces the splash, and the hints follow each other: about 1.5 s
    // after the click the first shows (0.5 to 4 s), about 5 s after it the second
    // (4.5 to 8 s), by the game's clock: each is looked for until it shows.
    const std::vector<CaptionPixel> wasd = CaptionImage("Text TutorialWASD.png");
    const std::vector<CaptionPixel> drag = CaptionImage("Text TutorialDrag.png");
    Image first;
    EXPECT_TRUE(HoldUntilShown(
        *game, [] {}, [] {},
        [&](const Image& shot) {
            first = shot;
            return ShareShown(shot, wasd) > 0.9;
        },
        30s))
        << "the first hint should show";
    EXPECT_GT(MeanDifference(splash, first, 0, 0, 1024, 768), 10.0);
    EXPECT_LT(ShareShown(first, drag), 0.5);

    // The ship starts at (500, 500): window row 268. Hold D and it travels right,
    // past x 660. Counted there by its mint colour, right of the first hint's
    // key caps, which come and go over its starting place; a spawn's glow is
    // blue, not mint. D is held until the ship shows there, however few frames
    // a loaded machine gives the game.
    auto shipPixels = [](const Image& shot) { return ShipPixels(shot, 660, 240, 1024, 296); };
    const int wasThere = shipPixels(game->Screenshot());
    EXPECT_TRUE(HoldUntilShown(
        *game, [&] { game->KeyDown("d"); }, [&] { game->KeyUp("d"); },
        [&](const Image& shot) { return shipPixels(shot) - wasThere > 150; }, 10s))
        << "the ship should have moved right";
    std::this_thread::sleep_for(200ms);
    Image after = game->Screenshot();
    EXPECT_GT(shipPixels(after) - wasThere, 150) << "the ship should stay where D took it";
    Image second;
    EXPECT_TRUE(HoldUntilShown(
        *game, [] {}, [] {},
        [&](const Image& shot) {
            second = shot;
            return ShareShown(shot, drag) > 0.9;
        },
        30s))
        << "the second hint should follow";
    EXPECT_LT(ShareShown(second, wasd), 0.5);
    QuitGame(*game);
}

// Frames of a replay in which held() is true, in runs: {first frame, length}.
std::vector<std::pair<int, int>> HeldRuns(const std::string& bytes, bool (*held)(const sReplayFrame&)) {
    std::vector<std::pair<int, int>> runs;
    sReplay replay;
    std::string why;
    if (DecodeReplay(bytes, replay, why) != eReplayRead::kOk) return runs;
    cReplayFrameReader reader(replay.frames);
    sReplayFrame frame;
    bool before = false;
    for (int i = 0; reader.Next(frame); ++i) {
        const bool now = held(frame);
        if (now && !before) runs.push_back({i, 0});
        if (now) ++runs.back().second;
        before = now;
    }
    return runs;
}

// A press and its release gap apart, sent straight to the X server
// (tests/support/xtap.cpp): what = "key KEYSYM" or "button N".
void Tap(const std::string& what, std::chrono::milliseconds gap) {
    int status = -1;
    const std::string out =
        Shell(std::string(GLOWCHAIN_XTAP) + " " + what + " " + std::to_string(gap.count()) + " 2>&1", &status);
    ASSERT_EQ(status, 0) << what << ": " << out;
}

// Taps whose press and release come within one frame, as a touchpad's
// tap-to-click sends them: a click starts play from the splash screen, R and
// Escape count. The world sees each as held for one frame, which the game's
// replay shows (a tap 2 or 5 ms long may span two frames where frames are
// that short). Where a tap falls in a frame is chance: a few games.
TEST_F(GameTest, TapsShorterThanAFrameCount) {
    const std::vector<CaptionPixel> wasd = CaptionImage("Text TutorialWASD.png");
    for (const int gapMs : {0, 2, 5}) {
        SCOPED_TRACE("gap " + std::to_string(gapMs) + " ms");
        const std::chrono::milliseconds gap(gapMs);
        const int most = gapMs == 0 ? 1 : 2;
        dir_ = MakeGameDir(true);
        auto game = Prepare(PlayerFolders(dir_));
        WaitForSplash(*game);
        game->MouseMove(900, 700);
        ASSERT_NO_FATAL_FAILURE(Tap("button 1", gap));
        // The first hint shows from 0.5 to 4 s after the click, by the game's
        // clock: looked for until it shows.
        EXPECT_TRUE(HoldUntilShown(
            *game, [] {}, [] {}, [&](const Image& shot) { return ShareShown(shot, wasd) > 0.9; }, 30s))
            << "the tap did not start play\n"
            << game->Output();
        ASSERT_NO_FATAL_FAILURE(Tap("key r", gap));
        std::this_thread::sleep_for(300ms);
        ASSERT_NO_FATAL_FAILURE(Tap("key Escape", gap));
        ASSERT_EQ(game->WaitExit(15s), 0) << game->Output();
        EXPECT_NE(game->Output().find("result: "), std::string::npos) << game->Output();

        const std::string replay = ReadWholeFile(dir_ + "/xdg-data/glowchain/replays/last");
        ASSERT_FALSE(replay.empty());
        const auto button = HeldRuns(replay, [](const sReplayFrame& f) { return f.button; });
        ASSERT_EQ(button.size(), 1u);
        EXPECT_EQ(button[0].first, 0) << "the game starts in the frame of the click";
        EXPECT_LE(button[0].second, most);
        const auto r = HeldRuns(replay, [](const sReplayFrame& f) { return (f.keys & kReplayKeyR) != 0; });
        ASSERT_EQ(r.size(), 1u) << "R should be seen once";
        EXPECT_LE(r[0].second, most);
        const auto escape = HeldRuns(replay, [](const sReplayFrame& f) { return (f.keys & kReplayKeyEscape) != 0; });
        ASSERT_EQ(escape.size(), 1u) << "Escape should be seen";
        EXPECT_EQ(escape[0].second, 1) << "the game ends in the frame that sees Escape";
    }
}

TEST_F(GameTest, ASweepBuildsAChainAndTheReleaseShoots) {
    auto game = Start();
    game->MouseMove(512, 384);
    game->Click();
    ASSERT_TRUE(SweepUntil(*game, "collision", 0ms)) << "no enemy was taken in a minute of sweeping";
    EXPECT_TRUE(game->WaitForOutput("enemy nr:", 5s)) << game->Output();
    std::string out = game->Output();
    EXPECT_GE(Count(out, "collision\n"), 1);
    EXPECT_NE(out.find(" in select chain "), std::string::npos);
    EXPECT_TRUE(game->WaitForOutput("enemy colliding with outsent projectile\n", 15s)) << game->Output();
    QuitGame(*game);
}

TEST_F(GameTest, ResizingKeepsThePlayfieldStretchedOverTheWindow) {
    auto game = Start();
    EXPECT_TRUE(WaitForSplash(*game));
    Shell("xdotool windowsize " + window_ + " 640 400");
    // Looked for until the game has drawn at the new size.
    Image shot;
    HoldUntilShown(
        *game, [] {}, [] {},
        [&](const Image& now) {
            shot = now;
            return now.width == 640 && now.height == 400 && LitShare(now, 0, 0, 320, 200) > 0.2 &&
                   LitShare(now, 320, 0, 640, 200) > 0.2 && LitShare(now, 0, 200, 320, 400) > 0.2 &&
                   LitShare(now, 320, 200, 640, 400) > 0.2;
        },
        30s);
    EXPECT_EQ(game->WindowSize(), std::make_pair(640, 400));
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 400);
    // The splash fills all four quarters of the smaller window.
    EXPECT_GT(LitShare(shot, 0, 0, 320, 200), 0.2);
    EXPECT_GT(LitShare(shot, 320, 0, 640, 200), 0.2);
    EXPECT_GT(LitShare(shot, 0, 200, 320, 400), 0.2);
    EXPECT_GT(LitShare(shot, 320, 200, 640, 400), 0.2);
    QuitGame(*game);
}

std::vector<int> ResultTotals(const std::string& output) {
    std::vector<int> totals;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        auto at = line.find(" total ");
        if (line.rfind("result: level ", 0) == 0 && at != std::string::npos) totals.push_back(std::stoi(line.substr(at + 7)));
    }
    return totals;
}

// Left alone after the click, the game shows its end caption at 300 s and quits
// by itself at 306 s. With two short games before it, ended by Escape and by
// closing the window, the table holds all three in rank order, and the next
// start shows the best on its splash screen.
TEST_F(GameTest, EndsByItselfAfterThreeHundredAndSixSeconds) {
    const std::string home = TempDir();
    const std::vector<std::string> env = {"XDG_DATA_HOME=" + home + "/data", "XDG_CONFIG_HOME=" + home + "/config"};
    const std::string table = home + "/data/glowchain/scores.txt";
    std::vector<int> totals;
    Image emptySplash;
    {
        auto game = Start(true, env);
        EXPECT_TRUE(WaitForSplash(*game));
        emptySplash = game->Screenshot();
        StartPlay(*game);
        SweepArena(*game, [] { return false; });
        QuitGame(*game);
        totals = ResultTotals(game->Output());
        ASSERT_EQ(totals.size(), 1u) << game->Output();
    }
    {
        auto game = Start(true, env);
        StartPlay(*game);
        Shell(std::string(GLOWCHAIN_CLOSEWIN) + " " + window_);
        EXPECT_EQ(game->WaitExit(15s), 0) << game->Output();
        std::vector<int> more = ResultTotals(game->Output());
        ASSERT_EQ(more.size(), 1u) << game->Output();
        totals.push_back(more[0]);
    }

    auto game = Start(true, env);
    StartPlay(*game);
    // The game's clock starts at the click, which came at least the 1.1 s of
    // StartPlay's own checks before it returned.
    const auto started = std::chrono::steady_clock::now() - 1100ms;
    // The game's clock never runs ahead of the wall clock, but a loaded machine
    // may hold it back (a frame counts 1 s at the most): the caption is looked
    // for from 300 s on until it shows, and the game's end judged by its own
    // clock, the one its replay keeps.
    std::this_thread::sleep_until(started + 296s);
    ASSERT_TRUE(game->Running()) << game->Output();
    Image before = game->Screenshot();
    const std::vector<CaptionPixel> end = CaptionImage("Text end.png");
    EXPECT_LT(ShareShown(before, end), 0.5);
    std::this_thread::sleep_until(started + 300s);
    bool captionShown = false;
    while (!captionShown && game->Running() && std::chrono::steady_clock::now() < started + 340s) {
        captionShown = ShareShown(game->Screenshot(), end) > 0.9;
        if (!captionShown) std::this_thread::sleep_for(300ms);
    }
    EXPECT_TRUE(captionShown) << "the end caption should show";
    int status = game->WaitExit(60s);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(status, 0) << game->Output();
    EXPECT_GT(seconds, 303.0);
    {
        sReplay replay;
        std::string why;
        ASSERT_EQ(DecodeReplay(ReadWholeFile(home + "/data/glowchain/replays/last"), replay, why), eReplayRead::kOk)
            << why;
        EXPECT_GE(ReplayRecordedMs(replay), 305000) << "the game ends at 306 s of its own clock";
        EXPECT_LE(ReplayRecordedMs(replay), 307000) << "the game ends at 306 s of its own clock";
    }

    std::vector<int> last = ResultTotals(game->Output());
    ASSERT_EQ(last.size(), 1u) << game->Output();
    totals.push_back(last[0]);
    std::stable_sort(totals.begin(), totals.end(), std::greater<int>());
    EXPECT_EQ(ScoreTableTotals(table), totals);

    auto next = Start(true, env);
    EXPECT_TRUE(WaitForSplash(*next));
    Image bestSplash = next->Screenshot();
    ASSERT_EQ(bestSplash.width, emptySplash.width);
    // The best total in the heading row of the splash screen's panel.
    EXPECT_GT(MeanDifference(emptySplash, bestSplash, 500, 275, 900, 335), 4.0);
    QuitGame(*next);
}

}  // namespace

// The game's clock starts at the click that starts play: however long the
// splash screen or the demos before it lasted, a game has its whole 306 s,
// its captions at their usual moments, and its time when it ends is the time
// played. A library preloaded into the game (tests/support/clock_jump.c)
// moves the game's ticks on, so that minutes pass in moments, as they would
// for the game over a long wait; nothing else of the game changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>
#include <thread>

#include "saves/replay_file.h"
#include "tests/support/fifo_lines.h"
#include "tests/support/files.h"
#include "tests/support/game_process.h"
#include "tests/support/play_checks.h"

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// The other end of the preloaded library: the game's ticks leap forward.
class ClockJump {
public:
    explicit ClockJump(const std::string& dir) : lines_(dir, "clock") {}
    std::vector<std::string> Env() const {
        return {"LD_PRELOAD=" GLOWCHAIN_CLOCK_JUMP, "CLOCK_JUMP_FIFO=" + lines_.fifo(),
                "CLOCK_JUMP_DONE=" + lines_.done()};
    }
    // Returns once the game has taken it all: at once, or step ms beyond the
    // real clock at each of its frames.
    void Jump(long ms, long step = 0) {
        lines_.Send("jump " + std::to_string(ms) + " " + std::to_string(step), 60s);
        jumpedMs_ += ms;
    }
    long jumpedMs() const { return jumpedMs_; }

private:
    FifoLines lines_;
    long jumpedMs_ = 0;
};

// The game's time since the click, as the test knows it: the real time since
// then and what the ticks leapt by since.
class PlayTime {
public:
    explicit PlayTime(const ClockJump& clock) : clock_(clock), jumpedBefore_(clock.jumpedMs()) {}
    double Seconds() const {
        return std::chrono::duration<double>(Clock::now() - clickAt_).count() +
               static_cast<double>(clock_.jumpedMs() - jumpedBefore_) / 1000.0;
    }

private:
    const ClockJump& clock_;
    long jumpedBefore_;
    Clock::time_point clickAt_ = Clock::now();
};

// Moves the game's time on to about seconds since the click, in frames a
// second longer than they were, as on a machine that stalls in every frame.
// A test failure when the game ends before.
void PlayOnTo(GameProcess& game, ClockJump& clock, const PlayTime& played, double seconds) {
    while (played.Seconds() < seconds - 0.05) {
        ASSERT_TRUE(game.Running()) << "the game ended at " << played.Seconds() << " s\n" << game.Output();
        // Half a second a frame: with the frame's own time still below the
        // longest step the frame clock takes (1000 ms), so none is cut.
        clock.Jump(std::lround(std::min(10.0, seconds - played.Seconds()) * 1000), 500);
    }
}

std::vector<std::string> Env(const std::string& dir, const ClockJump& clock, const std::string& demoSeconds) {
    std::vector<std::string> env = PlayerFolders(dir);
    env.push_back("GLOWCHAIN_DEMO_SECONDS=" + demoSeconds);
    for (const std::string& e : clock.Env()) env.push_back(e);
    return env;
}

// The rank of the game's result line, the last in the output; -1 without one.
int ResultRank(const std::string& output) {
    const auto at = output.rfind("result: ");
    const auto rank = output.find(" rank ", at == std::string::npos ? output.size() : at);
    return rank == std::string::npos ? -1 : std::atoi(output.c_str() + rank + 6);
}

// The seconds played of the table's row at rank (from 1); -1 when there is none.
int RowSeconds(const std::string& dir, int rank) {
    std::istringstream in(ReadWholeFile(dir + "/xdg-data/glowchain/scores.txt"));
    std::string line;
    std::getline(in, line);
    for (int i = 1; std::getline(in, line); ++i) {
        std::istringstream row(line);
        int total = 0, cleared = 0, level = 0, seconds = -1;
        if (i == rank && row >> total >> cleared >> level >> seconds) return seconds;
    }
    return -1;
}

// The last game's replay: its clock at the click, and the time its frames hold.
struct RecordedTime {
    long startMs = -1;
    double seconds = -1;
};
RecordedTime LastReplayTime(const std::string& dir) {
    sReplay replay;
    std::string why;
    RecordedTime time;
    if (DecodeReplay(ReadWholeFile(dir + "/xdg-data/glowchain/replays/last"), replay, why) != eReplayRead::kOk) {
        ADD_FAILURE() << "the last replay: " << why;
        return time;
    }
    time.startMs = replay.startElapsedMs;
    time.seconds = static_cast<double>(ReplayRecordedMs(replay)) / 1000.0;
    return time;
}

// A click in the middle of the splash screen, clear of the "Records" label.
void ClickToPlay(GameProcess& game) {
    game.MouseMove(512, 384);
    game.Click();
}

// The most of an image's pixels that screenshots show until the game's time
// reaches until (a busy machine takes its screenshots slowly).
double MostShown(GameProcess& game, const std::vector<CaptionPixel>& pixels, const PlayTime& played, double until) {
    double most = 0;
    while (most <= 0.9 && played.Seconds() < until) {
        most = std::max(most, ShareShown(game.Screenshot(), pixels));
        std::this_thread::sleep_for(100ms);
    }
    return most;
}

// After the click: the first hint shows (0.5 to 4 s after it), and the game
// goes on.
void ExpectPlayStarted(GameProcess& game, const PlayTime& played) {
    static const std::vector<CaptionPixel> wasd = CaptionImage("Text TutorialWASD.png");
    std::this_thread::sleep_for(700ms);
    EXPECT_GT(MostShown(game, wasd, played, 3.8), 0.9) << "the first hint did not show";
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(game.Running()) << "the game ended at once\n" << game.Output();
    EXPECT_EQ(Count(game.Output(), "result: "), 0) << game.Output();
}

// Escape ends the game: its seconds in the table and in its replay are the
// time played, and its clock started at 0.
void EndWithEscapeAndCheckTheTime(GameProcess& game, const std::string& dir, const PlayTime& played) {
    const double seconds = played.Seconds();
    game.HoldKey("Escape", 400ms);
    ASSERT_EQ(game.WaitExit(20s), 0) << game.Output();
    const int rank = ResultRank(game.Output());
    ASSERT_GT(rank, 0) << game.Output();
    const int row = RowSeconds(dir, rank);
    EXPECT_GE(row, std::floor(seconds) - 1) << "played " << seconds << " s";
    EXPECT_LE(row, seconds + 1) << "played " << seconds << " s";
    const RecordedTime recorded = LastReplayTime(dir);
    EXPECT_EQ(recorded.startMs, 0);
    EXPECT_NEAR(recorded.seconds, seconds, 1.5);
}

// The splash screen left alone for 340 s, past a whole game's length.
void LeaveTheSplashScreen(GameProcess& game, ClockJump& clock) {
    ASSERT_NE(game.WaitForWindow(30s), "") << game.Output();
    std::this_thread::sleep_for(1500ms);
    clock.Jump(340000);
    std::this_thread::sleep_for(500ms);
}

// A click, then play on to about seconds of the game's time, ended by Escape.
void PlayForThenEscape(GameProcess& game, const std::string& dir, ClockJump& clock, double seconds) {
    ClickToPlay(game);
    const PlayTime played(clock);
    ASSERT_NO_FATAL_FAILURE(ExpectPlayStarted(game, played));
    ASSERT_NO_FATAL_FAILURE(PlayOnTo(game, clock, played, seconds));
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(game.Running()) << game.Output();
    EndWithEscapeAndCheckTheTime(game, dir, played);
}

}  // namespace

TEST(GameClock, EveryGameHasItsWholeTimeHoweverLongTheSplashScreenLasted) {
    const std::string dir = MakeGameDir(true);
    const std::string settings = dir + "/xdg-config/glowchain/settings.txt";
    WriteFile(settings, "glowchain settings 1\ndemo no\n");

    {
        SCOPED_TRACE("340 s on the splash screen, then 200 s of play ended by Escape");
        ClockJump clock(dir);
        GameProcess game(dir, Env(dir, clock, "4"));
        ASSERT_NO_FATAL_FAILURE(LeaveTheSplashScreen(game, clock));
        // The demo is off: 340 s left alone started nothing.
        EXPECT_EQ(Count(game.Output(), "demo: "), 0) << game.Output();
        PlayForThenEscape(game, dir, clock, 200);
    }

    {
        SCOPED_TRACE("340 s on the splash screen, then a whole game to its end");
        const std::vector<CaptionPixel> end = CaptionImage("Text end.png");
        ClockJump clock(dir);
        GameProcess game(dir, Env(dir, clock, "4"));
        ASSERT_NO_FATAL_FAILURE(LeaveTheSplashScreen(game, clock));
        ClickToPlay(game);
        const PlayTime played(clock);
        ASSERT_NO_FATAL_FAILURE(ExpectPlayStarted(game, played));
        ASSERT_NO_FATAL_FAILURE(PlayOnTo(game, clock, played, 296));
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(game.Running()) << game.Output();
        const Image before = game.Screenshot();
        // The end caption at 300 s, the end at 306 s.
        ASSERT_NO_FATAL_FAILURE(PlayOnTo(game, clock, played, 300.5));
        EXPECT_LT(ShareShown(before, end), 0.5) << "the end caption before 300 s";
        EXPECT_GT(MostShown(game, end, played, 304.5), 0.9) << "no end caption from 300 s";
        ASSERT_EQ(game.WaitExit(30s), 0) << game.Output();
        const double seconds = played.Seconds();
        EXPECT_GT(seconds, 305.5);
        EXPECT_LT(seconds, 308.5);
        EXPECT_EQ(RowSeconds(dir, ResultRank(game.Output())), 306) << game.Output();
        const RecordedTime recorded = LastReplayTime(dir);
        EXPECT_EQ(recorded.startMs, 0);
        EXPECT_GE(recorded.seconds, 306.0);
        EXPECT_LT(recorded.seconds, 307.0);
        // The game as recorded checks out.
        int status = -1;
        const std::string check = Shell("cd '" + dir + "' && " GLOWCHAIN_BINARY " --replay xdg-data/glowchain/replays/last --check 2>&1",
                                        &status);
        EXPECT_EQ(status, 0) << check;
    }

    {
        SCOPED_TRACE("two demos after minutes on the splash screen, then a game ended by Escape");
        WriteFile(settings, "glowchain settings 1\n");
        ClockJump clock(dir);
        GameProcess game(dir, Env(dir, clock, "4"));
        ASSERT_NE(game.WaitForWindow(30s), "") << game.Output();
        std::this_thread::sleep_for(1000ms);
        for (int demo = 1; demo <= 2; ++demo) {
            clock.Jump(340000);
            const auto started = [&] { return Count(game.Output(), "demo: ") == demo; };
            for (int i = 0; i < 300 && !started(); ++i) std::this_thread::sleep_for(100ms);
            ASSERT_TRUE(started()) << game.Output();
            std::this_thread::sleep_for(1000ms);
            clock.Jump(60000);  // the demo itself, long
            std::this_thread::sleep_for(500ms);
            game.HoldKey("x", 150ms);
            std::this_thread::sleep_for(800ms);
            ASSERT_TRUE(game.Running()) << game.Output();
        }
        PlayForThenEscape(game, dir, clock, 120);
        EXPECT_EQ(Count(game.Output(), "demo: "), 2) << game.Output();
    }
}

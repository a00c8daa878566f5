// The replay viewer end to end: a whole scripted game opened with
// glowchain FILE, seeking back and forth while paused lands at the printed
// seconds and the game still plays to its own total; eight times the speed
// ends a whole game in well under its own length.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "tests/support/fifo_lines.h"
#include "tests/support/files.h"
#include "tests/support/frame_gaps.h"
#include "tests/support/game_process.h"

using namespace std::chrono_literals;

namespace {

// One whole game for every case here: recorded once by the scripted player.
struct sWholeGame {
    std::string dir, path, result;
};
const sWholeGame& WholeGame() {
    static sWholeGame game;
    if (!game.path.empty()) return game;
    game.dir = MakeGameDir(true);
    game.path = game.dir + "/steady.glowchain-replay";
    {
        GameProcess autoplay(game.dir, {}, {AUTOPLAY_BINARY, "steady", "--record", game.path});
        EXPECT_EQ(autoplay.WaitExit(600s), 0) << autoplay.Output();
    }
    GameProcess check(game.dir, {"DISPLAY", "SDL_AUDIODRIVER=nosuchdriver"},
                      {GLOWCHAIN_BINARY, "--replay", game.path, "--check"});
    EXPECT_EQ(check.WaitExit(300s), 0) << check.Output();
    std::istringstream lines(check.Output());
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("result: ", 0) == 0) game.result = line;
    EXPECT_NE(game.result, "");
    return game;
}

std::vector<std::string> Lines(const std::string& output, const std::string& start) {
    std::vector<std::string> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(start, 0) == 0) found.push_back(line);
    return found;
}

// Presses a key and waits for the line it brings.
void Press(GameProcess& game, const std::string& key, const std::string& line) {
    const std::size_t before = Lines(game.Output(), "watch: ").size();
    game.TapKey(key, 20ms);
    // A seek back plays the game again from its start: long on a loaded machine.
    for (int i = 0; i < 2400 && Lines(game.Output(), "watch: ").size() == before; ++i) std::this_thread::sleep_for(25ms);
    const std::vector<std::string> now = Lines(game.Output(), "watch: ");
    ASSERT_GT(now.size(), before) << "no line after " << key << "\n" << game.Output();
    EXPECT_EQ(now.back(), line) << "after " << key;
}

}  // namespace

TEST(Viewer, SeeksWhilePausedLandWherePrintedAndTheGameEndsAtItsOwnTotal) {
    const sWholeGame& whole = WholeGame();
    ASSERT_FALSE(whole.result.empty());
    // Twice: a seek that left anything of the game behind shows on the second
    // pass, or as a digest that differs.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        GameProcess game(whole.dir, {}, {GLOWCHAIN_BINARY, whole.path});
        ASSERT_NE(game.WaitForWindow(30s), "") << game.Output();
        game.TapKey("space", 20ms);
        // Home lands on the first frame; each seek 10 s from where the view is.
        Press(game, "Home", "watch: at 0 s, speed 1");
        Press(game, "Right", "watch: at 10 s, speed 1");
        Press(game, "Right", "watch: at 20 s, speed 1");
        Press(game, "Left", "watch: at 10 s, speed 1");
        Press(game, "Left", "watch: at 0 s, speed 1");
        for (int s : {10, 20, 30, 40, 50, 60}) Press(game, "Right", "watch: at " + std::to_string(s) + " s, speed 1");
        Press(game, "Left", "watch: at 50 s, speed 1");
        Press(game, "Down", "watch: at 50 s, speed 0.5");
        for (const char* speed : {"1", "2", "4", "8"}) Press(game, "Up", std::string("watch: at 50 s, speed ") + speed);
        // The fastest already: nothing changes, nothing is said.
        game.TapKey("Up", 20ms);
        game.TapKey("space", 20ms);
        EXPECT_EQ(game.WaitExit(300s), 0) << game.Output();
        EXPECT_EQ(Lines(game.Output(), "result: "), std::vector<std::string>{whole.result}) << game.Output();
        EXPECT_EQ(game.Output().find("diverged"), std::string::npos) << game.Output();
    }
}

TEST(Viewer, SeekingPastTheEndEndsAtTheReplaysTotal) {
    const sWholeGame& whole = WholeGame();
    GameProcess game(whole.dir, {}, {GLOWCHAIN_BINARY, "--replay", whole.path});
    ASSERT_NE(game.WaitForWindow(30s), "") << game.Output();
    game.TapKey("space", 20ms);
    Press(game, "Home", "watch: at 0 s, speed 1");
    // 31 seeks: 310 s, past the game's end, which ends the watching there.
    for (int i = 0; i < 31 && game.Running(); ++i) game.TapKey("Right", 20ms);
    EXPECT_EQ(game.WaitExit(60s), 0) << game.Output();
    EXPECT_EQ(Lines(game.Output(), "result: "), std::vector<std::string>{whole.result}) << game.Output();
}

TEST(Viewer, EightTimesTheSpeedEndsAWholeGameInUnderFortyFiveSeconds) {
    const sWholeGame& whole = WholeGame();
    // Judged by the game's own frames: a pass of the viewer plays at most 64
    // recorded frames of 16 ms, so at eight times a frame longer than 128 ms
    // (a loaded machine's) can only play 128 ms of the view; counted at most
    // that long, the frames add up to the view's time, however loaded the machine.
    FrameGaps gaps(whole.dir, 128);
    GameProcess game(whole.dir, gaps.Env(), {GLOWCHAIN_BINARY, whole.path});
    ASSERT_NE(game.WaitForWindow(30s), "") << game.Output();
    game.TapKey("space", 20ms);
    Press(game, "Home", "watch: at 0 s, speed 1");
    for (const char* speed : {"2", "4", "8"}) Press(game, "Up", std::string("watch: at 0 s, speed ") + speed);
    const auto start = std::chrono::steady_clock::now();
    gaps.Take();
    game.TapKey("space", 20ms);
    EXPECT_EQ(game.WaitExit(300s), 0) << game.Output();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const sFrameGaps watched = gaps.AtExit();
    std::cout << "a whole game at eight times: " << seconds << " s of wall time, " << watched.clippedMs / 1000
              << " s of the game's frames (" << watched.frames << ", mean " << watched.meanMs << " ms, longest "
              << watched.longestMs << " ms)" << std::endl;
    // 306 s of game in 38 s at best.
    EXPECT_LT(watched.clippedMs / 1000, 45.0);
    EXPECT_EQ(Lines(game.Output(), "result: "), std::vector<std::string>{whole.result});
}

// The pad, through a virtual controller of SDL 2 (LD_PRELOAD): the shoulders
// seek and the triggers change the speed, each press once. The pause is
// Space's: the pad's state is read once a frame, and a loaded machine's
// frame can outlast a short press of Start, which would leave the view
// playing between the seeks.
TEST(Viewer, ThePadsShouldersSeekAndItsTriggersChangeTheSpeed) {
    const sWholeGame& whole = WholeGame();
    FifoLines pad(whole.dir, "pad");
    auto send = [&](const std::string& line) { pad.Send(line); };
    // SDL 2's controller layout.
    enum { kLeftTrigger = 4, kRightTrigger = 5, kLeftShoulder = 9, kRightShoulder = 10 };
    GameProcess game(whole.dir,
                     {"LD_PRELOAD=" GLOWCHAIN_VIRTUAL_PAD, "VIRTUAL_PAD_FIFO=" + pad.fifo(), "VIRTUAL_PAD_DONE=" + pad.done()},
                     {GLOWCHAIN_BINARY, whole.path});
    ASSERT_NE(game.WaitForWindow(30s), "") << game.Output();
    std::this_thread::sleep_for(500ms);
    // Held until the viewer says what it did, let go until the game has read
    // it let go: the pad is read once a frame, and a loaded machine's frame can
    // outlast any fixed length of press. Held over many frames, it acts once.
    auto press = [&](const std::string& what, int n, const std::string& line) {
        const std::size_t before = Lines(game.Output(), "watch: ").size();
        send(what + " " + std::to_string(n) + (what == "axis" ? " 32767" : " 1"));
        for (int i = 0; i < 2400 && Lines(game.Output(), "watch: ").size() == before; ++i)
            std::this_thread::sleep_for(25ms);
        send(what + " " + std::to_string(n) + (what == "axis" ? " -32768" : " 0"));
        // A whole frame without it, so that the next press is one.
        pad.Send("frames 2", 60s);
        const std::vector<std::string> now = Lines(game.Output(), "watch: ");
        ASSERT_EQ(now.size(), before + 1) << what << " " << n << "\n" << game.Output();
        EXPECT_EQ(now.back(), line);
    };
    game.TapKey("space", 20ms);
    Press(game, "Home", "watch: at 0 s, speed 1");
    press("button", kRightShoulder, "watch: at 10 s, speed 1");
    press("button", kRightShoulder, "watch: at 20 s, speed 1");
    press("button", kLeftShoulder, "watch: at 10 s, speed 1");
    press("axis", kRightTrigger, "watch: at 10 s, speed 2");
    press("axis", kLeftTrigger, "watch: at 10 s, speed 1");
    press("axis", kLeftTrigger, "watch: at 10 s, speed 0.5");
    game.TapKey("Escape", 30ms);
    EXPECT_EQ(game.WaitExit(30s), 0) << game.Output();
}

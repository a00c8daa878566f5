// The real game with a real SDL game controller: a virtual one of SDL 2, which
// the SDL 1.2 layer shows the game as its first pad, driven from here.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/support/fifo_lines.h"
#include "tests/support/game_process.h"
#include "tests/support/play_checks.h"

using namespace std::chrono_literals;

namespace {

// SDL 2's controller layout, as the virtual pad takes it.
enum { kLeftX = 0, kLeftY = 1, kRightX = 2, kRightY = 3, kRightTrigger = 5 };
enum { kButtonA = 0, kButtonStart = 6 };

// The pad's other end: lines into the FIFO that the preloaded library reads.
class VirtualPad {
public:
    explicit VirtualPad(const std::string& dir) : lines_(dir, "pad") {}
    std::vector<std::string> Env() const {
        return {"LD_PRELOAD=" GLOWCHAIN_VIRTUAL_PAD, "VIRTUAL_PAD_FIFO=" + lines_.fifo(),
                "VIRTUAL_PAD_DONE=" + lines_.done()};
    }
    void Axis(int axis, int value) { lines_.Send("axis " + std::to_string(axis) + " " + std::to_string(value)); }
    void Button(int button, bool down) { lines_.Send("button " + std::to_string(button) + (down ? " 1" : " 0")); }
    // Once the game has shown n more frames.
    void Frames(int n) { lines_.Send("frames " + std::to_string(n), std::chrono::seconds(60)); }
    // Held for hold and for a whole frame at least, then let go for a whole
    // frame: the pad is read once a frame, and a loaded machine's frame can
    // outlast the hold.
    void Press(int button, std::chrono::milliseconds hold) {
        Button(button, true);
        std::this_thread::sleep_for(hold);
        Frames(2);
        Button(button, false);
        Frames(2);
    }
    void Detach() { lines_.Send("detach"); }

private:
    FifoLines lines_;
};

// Sweeps the aim over the arena with the right stick, row by row, the trigger
// held, until an enemy joins the chain (up to a minute). The trigger stays down.
bool SweepWithTheStick(GameProcess& game, VirtualPad& pad) {
    pad.Axis(kRightTrigger, 32767);
    auto end = std::chrono::steady_clock::now() + 60s;
    auto taken = [&] { return game.Output().find("collision\n") != std::string::npos; };
    auto push = [&](int x, int y, std::chrono::milliseconds time) {
        pad.Axis(kRightX, x);
        pad.Axis(kRightY, y);
        for (auto until = std::chrono::steady_clock::now() + time; std::chrono::steady_clock::now() < until;) {
            if (taken()) return true;
            std::this_thread::sleep_for(50ms);
        }
        return taken();
    };
    while (std::chrono::steady_clock::now() < end) {
        if (push(-32768, -32768, 1500ms)) break;  // to the top-left corner (raw y is down)
        for (int row = 0; row < 9; ++row) {
            // Across the arena at full tilt, then a little way down at half tilt.
            if (push(row % 2 ? -32768 : 32767, 0, 1100ms) || push(0, 20000, 300ms)) break;
        }
        if (taken()) break;
    }
    pad.Axis(kRightX, 0);
    pad.Axis(kRightY, 0);
    return taken();
}

TEST(Gamepad, FliesAimsChainsPausesAndGoesAway) {
    std::string dir = MakeGameDir(true);
    VirtualPad pad(dir);
    std::vector<std::string> env = pad.Env();
    env.push_back("XDG_DATA_HOME=" + dir + "/data-home");
    env.push_back("XDG_CONFIG_HOME=" + dir + "/config-home");
    GameProcess game(dir, env);
    ASSERT_NE(game.WaitForWindow(30s), "") << game.Output();
    EXPECT_TRUE(WaitForSplash(game));
    EXPECT_EQ(game.Output().find("could not attach"), std::string::npos) << game.Output();

    // A clicks the splash screen away.
    ExpectPlaying(game, false, "splash", 1500ms);
    pad.Press(kButtonA, 300ms);
    std::this_thread::sleep_for(500ms);
    ExpectPlaying(game, true, "after A", 1500ms);

    // The left stick flies the ship right from (500, 500), window row 268: it is
    // counted right of the tutorial's key caps, as in the keyboard's test.
    Image before = game.Screenshot();
    auto shipPixels = [](const Image& shot) { return ShipPixels(shot, 660, 240, 1024, 296); };
    const int wasThere = shipPixels(before);
    EXPECT_TRUE(HoldUntilShown(
        game, [&] { pad.Axis(kLeftX, 32767); }, [&] { pad.Axis(kLeftX, 0); },
        [&](const Image& shot) { return shipPixels(shot) - wasThere > 150; }, 8s))
        << "the ship should have moved right";
    std::this_thread::sleep_for(200ms);
    Image after = game.Screenshot();
    EXPECT_GT(shipPixels(after) - wasThere, 150) << "the ship should stay where the stick took it";

    // The right stick and the trigger build a chain; letting go launches it.
    ASSERT_TRUE(SweepWithTheStick(game, pad)) << "no enemy was taken in a minute of sweeping\n" << game.Output();
    std::this_thread::sleep_for(200ms);
    pad.Axis(kRightTrigger, -32768);
    EXPECT_TRUE(game.WaitForOutput(" in select chain 1 is shot\n", 5s)) << game.Output();
    EXPECT_TRUE(game.WaitForOutput("enemy colliding with outsent projectile\n", 15s)) << game.Output();

    // Start pauses and resumes, as P does.
    pad.Press(kButtonStart, 200ms);
    EXPECT_TRUE(WaitForPausedPanel(game)) << "Start should pause";
    ExpectPlaying(game, false, "paused by Start", 1500ms);
    pad.Press(kButtonStart, 200ms);
    std::this_thread::sleep_for(500ms);
    ExpectPlaying(game, true, "resumed by Start", 1500ms);

    // The pad goes away with the stick pushed left and the trigger held: nothing
    // stays pushed. A stick stuck at full left would cancel D's push exactly.
    pad.Axis(kLeftX, -32768);
    pad.Axis(kRightTrigger, 32767);
    std::this_thread::sleep_for(2500ms);  // to the left wall
    pad.Detach();
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(game.Running()) << game.Output();
    before = game.Screenshot();
    const double from = ShipX(before, 240, 296);
    double to = from;
    EXPECT_TRUE(HoldUntilShown(
        game, [&] { game.KeyDown("d"); }, [&] { game.KeyUp("d"); },
        [&](const Image& shot) { return (to = ShipX(shot, 240, 296)) - from > 150; }, 8s))
        << "D should move the ship right, from x " << from << " to " << to;

    QuitGame(game);

    // The game played with the pad replays the same, launches and hits alike.
    const std::string played = game.Output();
    GameProcess replay(dir, {}, {GLOWCHAIN_BINARY, "--replay", dir + "/data-home/glowchain/replays/last", "--check"});
    EXPECT_EQ(replay.WaitExit(120s), 0) << replay.Output();
    EXPECT_EQ(Count(replay.Output(), " is shot\n"), Count(played, " is shot\n"));
    EXPECT_EQ(Count(replay.Output(), "enemy colliding"), Count(played, "enemy colliding"));
}

}  // namespace

// Replays end to end: a game played with xdotool is saved as the last replay,
// checks out, and plays back with the same lines; a whole scripted game checks
// out; a replay that does not fit this game is refused with one line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "saves/replay_file.h"
#include "tests/fuzz/replay_seeds.h"
#include "tests/support/files.h"
#include "tests/support/game_process.h"
#include "tests/support/sound_analysis.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::string LastLine(const std::string& output) {
    std::istringstream in(output);
    std::string line, last;
    while (std::getline(in, line)) {
        if (!line.empty()) last = line;
    }
    return last;
}

struct sRun {
    int status = -1;
    std::string output;
    double seconds = 0;
};

// The player's folders inside the test's folder, shared by the game played
// and its playback: the result line's rank comes from the table there.
std::vector<std::string> PlayerFolders(const std::string& dir) {
    return {"XDG_DATA_HOME=" + dir + "/xdg-data", "XDG_CONFIG_HOME=" + dir + "/xdg-config"};
}

// The game with arguments, in dir, to its end.
sRun RunGame(const std::string& dir, const std::vector<std::string>& args, std::chrono::seconds timeout) {
    std::vector<std::string> command = {GLOWCHAIN_BINARY};
    command.insert(command.end(), args.begin(), args.end());
    const auto start = std::chrono::steady_clock::now();
    GameProcess game(dir, PlayerFolders(dir), command);
    sRun run;
    run.status = game.WaitExit(timeout);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.output = game.Output();
    return run;
}

// A game folder whose data has everything but the three music layers.
std::string GameDirWithoutMusic() {
    const std::string dir = MakeGameDir(true);
    OwnGameData(dir, [](const std::string& name) { return name.rfind("part", 0) != 0; });
    return dir;
}

// Game seconds of a replay: the sum of its frames' deltas.
double PlaySeconds(const std::string& bytes) {
    sReplay replay;
    std::string why;
    if (DecodeReplay(bytes, replay, why) != eReplayRead::kOk) return 0;
    cReplayFrameReader reader(replay.frames);
    sReplayFrame frame;
    long long ms = 0;
    while (reader.Next(frame)) ms += frame.delta;
    return ms / 1000.0;
}

// Plays for at least the given time after the click: sweeps with the button,
// flies the ship about, pauses once and lets go of a chain while paused.
void Play(GameProcess& game, std::chrono::seconds length) {
    game.MouseMove(512, 384);
    game.Click();
    const auto start = std::chrono::steady_clock::now();
    auto over = [&] { return std::chrono::steady_clock::now() - start > length; };
    const char* keys[] = {"w", "d", "s", "a"};
    bool paused = false;
    for (int round = 0; !over(); ++round) {
        game.KeyDown(keys[round % 4]);
        SweepArena(game, [&] { return over(); }, 2 + round % 3);
        game.KeyUp(keys[round % 4]);
        if (!paused && std::chrono::steady_clock::now() - start > length / 2) {
            paused = true;
            game.MouseMove(300, 300);
            game.MouseDown();
            game.MouseMove(600, 400);
            game.HoldKey("p", 300ms);
            game.MouseUp();
            std::this_thread::sleep_for(1000ms);
            game.HoldKey("p", 300ms);
        }
    }
    game.MouseUp();
    game.HoldKey("Escape", 400ms);
}

TEST(Replay, APlayedGameChecksOutTwiceAndPlaysBackWithTheSameLines) {
    const std::string dir = MakeGameDir(true);
    std::string played;
    {
        GameProcess game(dir, PlayerFolders(dir));
        ASSERT_NE(game.WaitForWindow(30s), "") << game.Output();
        std::this_thread::sleep_for(800ms);
        Play(game, 34s);
        ASSERT_EQ(game.WaitExit(20s), 0) << game.Output();
        played = game.Output();
    }
    const std::string last = dir + "/xdg-data/glowchain/replays/last";
    const std::string bytes = ReadWholeFile(last);
    ASSERT_FALSE(bytes.empty()) << "no replay at " << last;
    const std::vector<std::string> lines = PlayLines(played);
    EXPECT_GE(Count(played, "\ncollision\n"), 1) << "no enemy was chained";
    EXPECT_GE(Count(played, " is shot\n"), 1) << "no chain was launched";
    const double seconds = PlaySeconds(bytes);
    EXPECT_GE(seconds, 30.0);
    std::cout << "replay of " << seconds << " s of play: " << bytes.size() << " bytes" << std::endl;

    for (int round = 0; round < 2; ++round) {
        const sRun check = RunGame(dir, {"--replay", last, "--check"}, 300s);
        EXPECT_EQ(check.status, 0) << check.output;
        EXPECT_EQ(PlayLines(check.output), lines);
        std::cout << "check " << round + 1 << ": " << seconds / check.seconds << " game seconds per second"
                  << std::endl;
    }

    // A check that finds another world, and a game that ends before its record
    // does, are told apart from a game that went the same way: status 1 and
    // the frame where it parted.
    sReplay recorded;
    std::string why;
    ASSERT_EQ(DecodeReplay(bytes, recorded, why), eReplayRead::kOk) << why;
    ASSERT_GE(recorded.checks.size(), 3u);
    sReplay otherWorld = recorded;
    otherWorld.checks[1].digest ^= 1;
    sReplay endsEarly = recorded;
    {
        cReplayFrameReader reader(recorded.frames);
        cReplayFrameWriter writer;
        sReplayFrame frame;
        for (std::uint32_t i = 0; reader.Next(frame); ++i) {
            if (i == 40) frame.keys |= kReplayKeyEscape;
            writer.Add(frame);
        }
        endsEarly.frames = writer.Bytes();
    }
    const struct {
        const char* name;
        const sReplay& replay;
        std::uint32_t frame;
    } parted[] = {{"another world at the second check", otherWorld, recorded.checks[1].frame},
                  {"Escape on frame 40", endsEarly, 40}};
    for (const auto& c : parted) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/parted";
        WriteFile(path, EncodeReplay(c.replay));
        const sRun run = RunGame(dir, {"--replay", path, "--check"}, 300s);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("replay diverged at frame " + std::to_string(c.frame) + "\n"), std::string::npos)
            << run.output;
    }

    // Paced by the recorded deltas: about as long as the game was. Watched in a
    // game folder without the music, so that what the sound device gets is
    // the notes and effects of the game alone.
    const std::string quiet = GameDirWithoutMusic();
    const std::string raw = quiet + "/out.raw";
    sRun watch;
    {
        std::vector<std::string> env = PlayerFolders(dir);
        env.insert(env.end(), {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw});
        const auto start = std::chrono::steady_clock::now();
        GameProcess game(quiet, env, {GLOWCHAIN_BINARY, "--replay", last});
        watch.status = game.WaitExit(300s);
        watch.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        watch.output = game.Output();
    }
    int peak = 0;
    for (int16_t v : ReadRawStereo(raw)) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 1000) << "the game's notes and effects were not heard";
    EXPECT_EQ(watch.status, 0) << watch.output;
    EXPECT_GE(watch.seconds, seconds * 0.9);
    EXPECT_EQ(PlayLines(watch.output), lines);
    EXPECT_EQ(LastLine(played).rfind("result: level ", 0), 0u) << played;
    EXPECT_EQ(LastLine(watch.output), LastLine(played));
    // Watching records nothing: the last game is still the one played.
    EXPECT_EQ(ReadWholeFile(last), bytes);
}

TEST(Replay, AWholeScriptedGameChecksOutAndOtherLevelFilesAreRefused) {
    const std::string dir = MakeGameDir(true);
    const std::string path = dir + "/steady.replay";
    std::string played;
    {
        GameProcess autoplay(dir, {}, {AUTOPLAY_BINARY, "steady", "--record", path});
        ASSERT_EQ(autoplay.WaitExit(600s), 0) << autoplay.Output();
        played = autoplay.Output();
    }
    const std::string bytes = ReadWholeFile(path);
    const double seconds = PlaySeconds(bytes);
    EXPECT_GE(seconds, 305.0);
    std::cout << "replay of a whole game (" << seconds << " s): " << bytes.size() << " bytes" << std::endl;

    const sRun check = RunGame(dir, {"--replay", path, "--check"}, 600s);
    EXPECT_EQ(check.status, 0) << check.output;
    std::cout << "check: " << seconds / check.seconds << " game seconds per second" << std::endl;

    // One value in one level file.
    const std::string enemy = dir + "/level1/enemy.vimt";
    std::string text = ReadWholeFile(enemy);
    const auto digit = text.find_first_of("123456789");
    ASSERT_NE(digit, std::string::npos);
    text[digit] = text[digit] == '9' ? '8' : static_cast<char>(text[digit] + 1);
    fs::remove(enemy);  // a copy of the built file may be read-only
    WriteFile(enemy, text);
    const sRun refused = RunGame(dir, {"--replay", path, "--check"}, 30s);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.output, "replay " + path +
                                  ": recorded with other level files (the level list or a definition file differs)\n");
}

TEST(Replay, AFileThatCannotBePlayedGetsOneLineAndNoWindow) {
    const std::string dir = MakeGameDir(true);
    const std::string good = ReplaySeeds()[1];
    sReplay older;
    std::string why;
    ASSERT_EQ(DecodeReplay(good, older, why), eReplayRead::kOk);
    older.gameVersion = "0.9.0";
    // A version text that would clear the terminal and ring its bell.
    sReplay steering = older;
    steering.gameVersion = "1\x1b[2J\x07\xff";
    std::string otherFormat = good;
    otherFormat[17] = 2;
    mkdir((dir + "/a-folder").c_str(), 0700);
    mkfifo((dir + "/a-fifo").c_str(), 0600);

    const struct {
        const char* name;
        std::string bytes;  // written unless empty
        const char* says;
    } cases[] = {
        {"missing", "", "no such file"},
        {"a-folder", "", "not a regular file"},
        {"a-fifo", "", "not a regular file"},
        {"garbage", std::string(3000, '\x5a'), "not a replay file"},
        {"cut", good.substr(0, good.size() / 2), "damaged: "},
        {"format", otherFormat, "replay format version 2, this game plays version 1"},
        {"version", EncodeReplay(older), "recorded by glowchain 0.9.0, this is glowchain " GLOWCHAIN_VERSION},
        {"steering", EncodeReplay(steering), "recorded by glowchain 1?[2J??, this is glowchain " GLOWCHAIN_VERSION},
        {"huge", std::string(kReplayFileLimit + 1, 'G'), "damaged: far too large for a replay"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        if (!c.bytes.empty()) WriteFile(path, c.bytes);
        const sRun run = RunGame(dir, {"--replay", path}, 20s);
        EXPECT_EQ(run.status, 2);
        // One line, and nothing of the start-up: no window was opened.
        EXPECT_EQ(Count(run.output, "\n"), 1) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("hello world!"), std::string::npos);
    }
}

}  // namespace

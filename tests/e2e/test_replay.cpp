// Replays end to end: a game played with xdotool is saved as the last replay,
// checks out with no display and no sound device, and plays back with the same
// lines; a whole scripted game checks out, also with a throw-away home or none;
// a replay that does not fit this game is refused with one line.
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

// A check needs no display and no sound device: with none to be had, any
// attempt to open a window or the device would end it.
const std::vector<std::string> kUnseen = {"DISPLAY", "SDL_AUDIODRIVER=nosuchdriver"};

// The game with arguments, in dir, to its end; env after the player's folders.
sRun RunGame(const std::string& dir, const std::vector<std::string>& args, std::chrono::seconds timeout,
             const std::vector<std::string>& env = {}) {
    std::vector<std::string> command = {GLOWCHAIN_BINARY};
    command.insert(command.end(), args.begin(), args.end());
    std::vector<std::string> environment = PlayerFolders(dir);
    environment.insert(environment.end(), env.begin(), env.end());
    const auto start = std::chrono::steady_clock::now();
    GameProcess game(dir, environment, command);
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
    return static_cast<double>(ReplayRecordedMs(replay)) / 1000.0;
}

// The "digest F HHHHHHHHHHHHHHHH" lines of --digests, as the recorded checks are.
std::vector<std::pair<std::uint32_t, std::uint64_t>> DigestLines(const std::string& output) {
    std::vector<std::pair<std::uint32_t, std::uint64_t>> digests;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("digest ", 0) != 0) continue;
        std::istringstream fields(line.substr(7));
        std::uint32_t frame = 0;
        std::string hex;
        fields >> frame >> hex;
        EXPECT_EQ(hex.size(), 16u) << line;
        EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos) << line;
        digests.emplace_back(frame, std::stoull(hex, nullptr, 16));
    }
    return digests;
}

std::vector<std::pair<std::uint32_t, std::uint64_t>> RecordedDigests(const std::string& bytes) {
    sReplay replay;
    std::string why;
    EXPECT_EQ(DecodeReplay(bytes, replay, why), eReplayRead::kOk) << why;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> digests;
    for (const sReplayCheck& c : replay.checks) digests.emplace_back(c.frame, c.digest);
    return digests;
}

// Every file under dir with its size: what a check must leave as it was.
std::vector<std::string> Listing(const std::string& dir) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        files.push_back(entry.path().string() +
                        (entry.is_regular_file() ? " " + std::to_string(entry.file_size()) : " folder"));
    }
    std::sort(files.begin(), files.end());
    return files;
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

    // Unseen, with the digest of every recorded check, and once without them.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const bool digests = round < 2;
        std::vector<std::string> args = {"--replay", last, "--check"};
        if (digests) args.push_back("--digests");
        const sRun check = RunGame(dir, args, 300s, kUnseen);
        EXPECT_EQ(check.status, 0) << check.output;
        EXPECT_EQ(FirstLines(check.output, kStartupLines.size()), kStartupLines);
        EXPECT_EQ(PlayLines(check.output), lines);
        EXPECT_EQ(LastLine(check.output), LastLine(played));
        if (digests) {
            EXPECT_EQ(DigestLines(check.output), RecordedDigests(bytes));
        } else {
            EXPECT_EQ(Count(check.output, "digest "), 0);
        }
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
        const sRun run = RunGame(dir, {"--replay", path, "--check", "--digests"}, 300s, kUnseen);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("replay diverged at frame " + std::to_string(c.frame) + "\n"), std::string::npos)
            << run.output;
        // Nothing after the divergence: no result line, no later digest.
        EXPECT_EQ(LastLine(run.output), "replay diverged at frame " + std::to_string(c.frame));
        const auto digests = DigestLines(run.output);
        if (!digests.empty()) {
            EXPECT_LE(digests.back().first, c.frame);
        }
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

    const sRun check = RunGame(dir, {"--replay", path, "--check", "--digests"}, 600s, kUnseen);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(DigestLines(check.output), RecordedDigests(bytes));
    EXPECT_EQ(LastLine(check.output).rfind("result: level 5 cleared 5 ", 0), 0u) << LastLine(check.output);
    std::cout << "check: " << seconds / check.seconds << " game seconds per second" << std::endl;

    // As a server runs it: a home of its own that it may throw away, here with
    // a damaged score table and settings in it, or no usable home at all. The
    // check only reads the player's files: nothing is moved, made or written.
    const std::string home = dir + "/home";
    fs::create_directories(home + "/.local/share/glowchain");
    fs::create_directories(home + "/.config/glowchain");
    WriteFile(home + "/.local/share/glowchain/scores.txt", "glowchain scores 1\nnot a row\n");
    WriteFile(home + "/.config/glowchain/settings.txt", "glowchain settings 1\nvolume eleven\n");
    const std::vector<std::string> before = Listing(home);
    const struct {
        const char* name;
        std::vector<std::string> env;
    } homes[] = {
        {"a throw-away home", {"DISPLAY", "SDL_AUDIODRIVER=nosuchdriver", "HOME=" + home, "XDG_DATA_HOME", "XDG_CONFIG_HOME"}},
        {"no home", {"DISPLAY", "SDL_AUDIODRIVER=nosuchdriver", "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}},
    };
    for (const auto& h : homes) {
        SCOPED_TRACE(h.name);
        const sRun run = RunGame(dir, {"--replay", path, "--check"}, 600s, h.env);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(PlayLines(run.output), PlayLines(check.output));
        EXPECT_EQ(LastLine(run.output), LastLine(check.output));
        EXPECT_EQ(Listing(home), before);
    }

    // One value in one level file.
    const std::string enemy = dir + "/level1/enemy.vimt";
    std::string text = ReadWholeFile(enemy);
    const auto digit = text.find_first_of("123456789");
    ASSERT_NE(digit, std::string::npos);
    text[digit] = text[digit] == '9' ? '8' : static_cast<char>(text[digit] + 1);
    fs::remove(enemy);  // a copy of the built file may be read-only
    WriteFile(enemy, text);
    const sRun refused = RunGame(dir, {"--replay", path, "--check"}, 30s, kUnseen);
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
        // Watched, and checked with no display.
        for (const bool check : {false, true}) {
            SCOPED_TRACE(check ? "check" : "watch");
            std::vector<std::string> args = {"--replay", path};
            if (check) args.insert(args.end(), {"--check", "--digests"});
            const sRun run = RunGame(dir, args, 20s, check ? kUnseen : std::vector<std::string>{});
            EXPECT_EQ(run.status, 2);
            // One line, and nothing of the start-up: no window was opened.
            EXPECT_EQ(Count(run.output, "\n"), 1) << run.output;
            EXPECT_EQ(run.output.rfind("replay " + path + ": ", 0), 0u) << run.output;
            EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
            EXPECT_EQ(run.output.find("hello world!"), std::string::npos);
        }
    }
}

}  // namespace

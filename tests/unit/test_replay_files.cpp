// The recorder and the replay files beside the score table's rows, without a window.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/shell.h"
#include "core/frame.h"
#include "core/input.h"
#include "core/pause.h"
#include "core/results.h"
#include "game/world.h"
#include "render/caption.h"
#include "render/draw.h"
#include "replay/playback.h"
#include "replay/recording.h"
#include "saves/replay_file.h"
#include "saves/replay_folder.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

void Snapshot(bool button, int x, float stick = 0.0f) {
    const std::uint8_t keys[128] = {};
    TakeInputSnapshot(keys, 128, button ? 1 : 0, x, 10);
    sPadState pad;
    pad.leftX = stick;
    pad.rightY = stick;
    pad.rightTrigger = stick;
    TakePadSnapshot(pad, false);
}

class ReplayFiles : public ::testing::Test {
protected:
    void SetUp() override {
        const char* before = std::getenv("XDG_DATA_HOME");
        if (before) saved_ = before;
        had_ = before != nullptr;
        data_ = TempDir();
        setenv("XDG_DATA_HOME", data_.c_str(), 1);
        EnterDir(TempDir());  // no level files: the content digest reads nothing
        gWorld = sGameWorld{};
        gWorld.showSplash = true;
    }
    void TearDown() override {
        if (had_) setenv("XDG_DATA_HOME", saved_.c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
        ArmRecording();
    }
    // Frames of a game: the click on the splash screen starts the recording.
    void RecordFrames(int count) {
        ArmRecording();
        Snapshot(false, 5);
        RecordFrameStart();
        RecordFrameEnd();
        EXPECT_FALSE(Recording()) << "nothing before the click";
        for (int i = 0; i < count; ++i) {
            Snapshot(i < 3, 5 + i, i == 1 ? 1.0f : 0.0f);
            RecordFrameStart();
            gWorld.showSplash = false;  // the click was taken
            gFrameDelta = 16;
            RecordFrameEnd();
        }
    }
    std::string data_, saved_;
    bool had_ = false;
};

TEST_F(ReplayFiles, TheClickStartsTheRecordAndLastHoldsTheGame) {
    RecordFrames(100);
    ASSERT_TRUE(Recording());
    SaveLastReplay();
    const std::string bytes = ReadWholeFile(data_ + "/glowchain/replays/last");
    sReplay replay;
    std::string why;
    ASSERT_EQ(DecodeReplay(bytes, replay, why), eReplayRead::kOk) << why;
    EXPECT_EQ(replay.frameCount, 100u);
    // A check for each second of play and one for the end.
    ASSERT_EQ(replay.checks.size(), 2u);
    EXPECT_EQ(replay.checks[0].frame, 62u);  // 63 frames of 16 ms reach 1000 ms
    EXPECT_EQ(replay.checks[1].frame, 99u);
    cReplayFrameReader reader(replay.frames);
    sReplayFrame first, second;
    ASSERT_TRUE(reader.Next(first));
    ASSERT_TRUE(reader.Next(second));
    EXPECT_TRUE(first.button);
    EXPECT_EQ(first.delta, 16);
    EXPECT_NE(first.pointerX, second.pointerX);
    // The pad's part as the game took it: flying, aiming, the chain held.
    EXPECT_EQ(first.padMoveX, 0.0f);
    EXPECT_EQ(second.padMoveX, 1.0f);
    EXPECT_EQ(second.padAimSpeedY, kPadAimTopSpeed);
    EXPECT_TRUE(second.padChain);
    EXPECT_TRUE(second.aimByPad);
}

TEST_F(ReplayFiles, ARowKeepsTheGameAndLosesItWhenItLeaves) {
    RecordFrames(10);
    const std::string folder = data_ + "/glowchain/replays/";
    ASSERT_TRUE(KeepReplayForRow("17"));
    ASSERT_TRUE(KeepReplayForRow("row-3_b"));
    SaveLastReplay();
    EXPECT_EQ(ReadWholeFile(folder + "17"), ReadWholeFile(folder + "last"));
    // An id is a file name, never a path.
    for (const char* bad : {"", "..", "../17", "a/b", ".hidden", "x y"}) EXPECT_FALSE(KeepReplayForRow(bad)) << bad;
    std::ofstream(data_ + "/glowchain/keep") << "x";

    RemoveReplaysOfRows({"17", "../keep", "never-was"});
    EXPECT_FALSE(fs::exists(folder + "17"));
    EXPECT_TRUE(fs::exists(folder + "row-3_b"));
    EXPECT_TRUE(fs::exists(data_ + "/glowchain/keep"));
    EXPECT_TRUE(fs::exists(folder + "last"));
}

// What games killed while writing left in the folder goes with the next write;
// files of other names stay.
TEST_F(ReplayFiles, HalfWrittenFilesOfKilledGamesAreSweptAway) {
    RecordFrames(10);
    const std::string folder = data_ + "/glowchain/replays/";
    fs::create_directories(folder);
    const char* left[] = {"last.new-4242", "20261214135750-7.new-77", "17.new-1"};
    for (const char* name : left) std::ofstream(folder + name) << "half";
    const char* others[] = {"notes.new-", "notes.new-x1", "17"};
    for (const char* name : others) std::ofstream(folder + name) << "mine";
    SaveLastReplay();
    for (const char* name : left) EXPECT_FALSE(fs::exists(folder + name)) << name;
    for (const char* name : others) EXPECT_TRUE(fs::exists(folder + name)) << name;
    EXPECT_TRUE(fs::exists(folder + "last"));
}

TEST_F(ReplayFiles, NoGameNoFile) {
    ArmRecording();
    SaveLastReplay();
    EXPECT_FALSE(KeepReplayForRow("1"));
    EXPECT_FALSE(fs::exists(data_ + "/glowchain/replays/last"));
}

// The game's lines into a string for as long as it lives.
struct sCapturedLines {
    std::ostringstream text;
    std::streambuf* before = std::cout.rdbuf(text.rdbuf());
    ~sCapturedLines() { std::cout.rdbuf(before); }
};

// A game recorded unseen by a child process in the game folder (so that the
// check starts from this process's state as a new process starts from its
// own): a few frames of the splash screen, splashMs of ticks passing there, the
// click, then play with a pause and chains, up to 1200 frames or the game's end.
// clockAtClick: the game's clock started at the click, as the game does it;
// otherwise as games were recorded before, their clock counting from start-up.
std::string RecordUnseen(int splashMs, bool clockAtClick) {
    const std::string recording = TempDir() + "/game";
    const pid_t child = fork();
    if (child < 0) return std::string();
    if (child == 0) {
        sCapturedLines quiet;
        StartUpUnseen();
        ArmRecording();
        unsigned ticks = 0;
        for (int i = 0; i < 1200 && !gQuit; ++i) {
            std::uint8_t keys[323] = {};
            keys['d'] = (i / 60) % 2;
            keys['w'] = (i / 90) % 2;
            const bool button = i == 5 || (i > 100 && i % 200 < 120);
            TakeInputSnapshot(keys, 323, button ? 1 : 0, (i * 7) % 1024, 300 + i % 50);
            TakePadSnapshot(sPadState{}, true);
            if (i == 400 || i == 460) TogglePause();
            // splashMs on the splash screen, in frames of the longest step the frame clock takes.
            for (int waited = 0; i == 3 && waited < splashMs; waited += kReplayMaxFrameMs) {
                ticks += kReplayMaxFrameMs;
                RecordFrameStart();
                RunPausableFrame(ticks);
                RecordFrameEnd();
            }
            ticks += 16 + i % 3;
            if (clockAtClick) StartPlayClock(ticks);
            RecordFrameStart();
            RunPausableFrame(ticks);
            RecordFrameEnd();
            NoteGameProgress(gElapsedMs);
        }
        _exit(SaveRecording(recording) ? 0 : 1);
    }
    int childStatus = -1;
    if (waitpid(child, &childStatus, 0) != child || !WIFEXITED(childStatus) || WEXITSTATUS(childStatus) != 0)
        return std::string();
    return ReadWholeFile(recording);
}

// Checked from its bytes as the browser's and the command line's checks do it:
// every recorded digest comes out as a line, the same as recorded, and the
// result line ends it; the player's folder is left as it was. Games recorded
// before the game's clock started at the click keep their clock, and end
// where their timeline ended them.
TEST_F(ReplayFiles, AGameRecordedUnseenChecksOutFromItsBytesWithEveryDigest) {
    EnterDir(GLOWCHAIN_GAME_DIR);
    const struct {
        const char* name;
        bool clockAtClick;
        int splashMs;
    } cases[] = {
        {"the clock started at the click", true, 0},
        {"the clock started at the click after 290 s on the splash screen", true, 290000},
        {"recorded before: the clock from start-up", false, 0},
        {"recorded before: 290 s on the splash screen counted, the game ended 16 s after the click", false, 290000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gQuit = false;
        const std::string bytes = RecordUnseen(c.splashMs, c.clockAtClick);
        sReplay recorded;
        std::string why;
        ASSERT_EQ(DecodeReplay(bytes, recorded, why), eReplayRead::kOk) << why;
        ASSERT_GE(recorded.checks.size(), 15u);
        // 1195 frames from the click, less the pause's held frames that read as
        // the frame before them: of its 59 (frames 401 to 459) only those where
        // a key changes are kept (401, 420 and 450).
        const std::uint32_t kFrames = 1195u - 56u;
        if (c.clockAtClick) {
            EXPECT_EQ(recorded.startElapsedMs, 0);
            EXPECT_EQ(recorded.frameCount, kFrames);
        } else {
            // The four frames measured before the click's, and the splash screen's ticks.
            EXPECT_GE(recorded.startElapsedMs, c.splashMs + 4 * 16);
            EXPECT_LE(recorded.startElapsedMs, c.splashMs + 4 * 18);
            // The timeline ended it 306 s after start-up.
            // (its recorded seconds leave out the paused frames' least steps)
            EXPECT_EQ(recorded.frameCount < kFrames, c.splashMs > 0) << recorded.frameCount;
            if (c.splashMs > 0) {
                EXPECT_NEAR(recorded.startElapsedMs + ReplayRecordedMs(recorded), 306000, 100)
                    << recorded.startElapsedMs << " + " << ReplayRecordedMs(recorded);
            }
        }
        std::string expected;
        for (const sReplayCheck& check : recorded.checks) {
            char line[48];
            std::snprintf(line, sizeof line, "digest %u %016llx\n", check.frame,
                          static_cast<unsigned long long>(check.digest));
            expected += line;
        }

        std::ostringstream digests;
        sCapturedLines lines;
        // The verdict as data beside the lines: the result line's figures.
        sCheckRecord record;
        record.verdict = eCheckKind::kDiverged;
        KeepCheckIn(&record);
        std::string play;
        KeepPlayIn(&play);
        const int status = CheckReplay("game", bytes, &digests);
        KeepCheckIn(nullptr);
        KeepPlayIn(nullptr);
        std::cout.rdbuf(lines.before);
        SetHeadless(false);
        EXPECT_EQ(status, 0) << lines.text.str();
        EXPECT_EQ(digests.str(), expected);
        EXPECT_EQ(lines.text.str().rfind("hello world!\n", 0), 0u);
        const std::string resultLine = "\nresult: level " + std::to_string(record.level) + " cleared " +
                                       std::to_string(record.cleared) + " total " + std::to_string(record.total) +
                                       " rank " + std::to_string(record.rank) + "\n";
        EXPECT_EQ(record.verdict, eCheckKind::kListed);
        EXPECT_NE(lines.text.str().find(resultLine), std::string::npos) << lines.text.str();
        EXPECT_EQ(record.opening.size(), 16u);
        // What the world did: an entry of five figures for each whole second played.
        EXPECT_EQ(std::count(play.begin(), play.end(), ' '), ReplayRecordedMs(recorded) / 1000) << play;
        EXPECT_EQ(std::count(play.begin(), play.end(), ','), 4 * (ReplayRecordedMs(recorded) / 1000));
        EXPECT_FALSE(fs::exists(data_ + "/glowchain"));

        // The same bytes from another game: refused before anything starts.
        std::string other = bytes;
        other[other.size() / 2] ^= 1;
        sCapturedLines none;
        sCheckRecord refused;
        KeepCheckIn(&refused);
        EXPECT_EQ(CheckReplay("other", other, &digests), 2);
        KeepCheckIn(nullptr);
        std::cout.rdbuf(none.before);
        EXPECT_EQ(none.text.str(), "");
        EXPECT_NE(refused.verdict, eCheckKind::kListed);
        EXPECT_NE(refused.detail, "");
        SetHeadless(false);
    }
}

// A game played unseen by a child process as the main loop plays it, from the
// click to the moment its clock shows endMs, then recorded as on the way out. False when the timeline's end came sooner
// or not at all where it should have.
bool PlayUnseenTo(int endMs, bool quits) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        sCapturedLines quiet;
        StartUpUnseen();
        LoadScores();
        ForgetGameRun();  // what earlier tests in this process left
        gQuit = false;
        ArmRecording();
        const std::uint8_t keys[323] = {};
        unsigned ticks = 1000;
        for (int frame = 0; !gQuit && gElapsedMs < endMs; ++frame) {
            TakeInputSnapshot(keys, 323, frame == 1 ? 1 : 0, 512, 384);
            TakePadSnapshot(sPadState{}, true);
            // After the click, frames of the longest step but the first, so
            // that the last lands on endMs.
            const int left = endMs - gElapsedMs;
            ticks += frame < 2 ? 16 : static_cast<unsigned>(left % kReplayMaxFrameMs ? left % kReplayMaxFrameMs : kReplayMaxFrameMs);
            StartPlayClock(ticks);
            RecordFrameStart();
            RunPausableFrame(ticks);
            RecordFrameEnd();
            NoteGameProgress(gElapsedMs);
        }
        const bool ended = gElapsedMs == endMs && gQuit == quits && !gWorld.showSplash;
        RecordGameResult(gElapsedMs);
        SaveLastReplay();
        _exit(ended ? 0 : 1);
    }
    int status = -1;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The row keeps the whole seconds of the game's clock, which starts at 0 at
// the click, as the replay holds them: a game that ran its whole 306 s keeps
// 306, whichever millisecond its last frame lands on.
TEST_F(ReplayFiles, ARowKeepsTheWholeSecondsPlayedFromTheClick) {
    EnterDir(GLOWCHAIN_GAME_DIR);
    const struct {
        int endMs;
        bool quits;
        int seconds;
    } cases[] = {
        {1999, false, 1},     // ended by Escape
        {200000, false, 200},
        {306000, true, 306},  // the timeline's end on the very millisecond
        {306999, true, 306},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endMs);
        fs::remove_all(data_ + "/glowchain");
        ASSERT_TRUE(PlayUnseenTo(c.endMs, c.quits));
        ScoreTable table;
        ASSERT_EQ(ParseScoreTable(ReadWholeFile(data_ + "/glowchain/scores.txt"), table), PlayerFileRead::kOk);
        ASSERT_EQ(table.size(), 1u);
        EXPECT_EQ(table[0].seconds, c.seconds);
        sReplay replay;
        std::string why;
        ASSERT_EQ(DecodeReplay(ReadWholeFile(data_ + "/glowchain/replays/last"), replay, why), eReplayRead::kOk) << why;
        EXPECT_EQ(replay.startElapsedMs, 0);
        EXPECT_EQ(ReplayRecordedMs(replay), c.endMs);
    }
}

}  // namespace

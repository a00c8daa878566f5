// The board's checks: only frames the game records, a game of more than a
// thousand kills, a check that could not start, leases, and the confined checker.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "board/confine.h"
#include "saves/course.h"
#include "tests/board/board_fixture.h"
#include "tests/board/check_probe.h"

namespace fs = std::filesystem;

namespace {

// The replay with frames of its own before its last (the one that quits):
// frames that the decoder refuses, or that the check plays with the digest
// of the last frame left out, since the frame that begins a pause is played.
std::string WithFramesAfter(const std::string& bytes, std::uint32_t count, std::int32_t delta, bool paused) {
    sReplay replay = Decode(bytes);
    cReplayFrameReader reader(replay.frames);
    cReplayFrameWriter writer;
    sReplayFrame frame;
    for (std::uint32_t i = 0; reader.Next(frame); ++i) {
        if (i + 1 == replay.frameCount) {
            sReplayFrame added = frame;
            added.keys = 0;
            added.delta = delta;
            added.paused = paused;
            for (std::uint32_t k = 0; k < count; ++k) writer.Add(added);
        }
        writer.Add(frame);
    }
    while (!replay.checks.empty() && replay.checks.back().frame + 1 >= replay.frameCount) replay.checks.pop_back();
    replay.frames = writer.Bytes();
    replay.frameCount = writer.Count();
    return EncodeReplay(replay);
}

// A pause before the last frame as the game records one: a frame of its step
// that begins it, then held frames of no time.
std::string WithPauseAfter(const std::string& bytes, std::int32_t delta, std::uint32_t held) {
    sReplay replay = Decode(bytes);
    cReplayFrameReader reader(replay.frames);
    cReplayFrameWriter writer;
    sReplayFrame frame;
    for (std::uint32_t i = 0; reader.Next(frame); ++i) {
        if (i + 1 == replay.frameCount) {
            sReplayFrame added = frame;
            added.keys = 0;
            added.delta = delta;
            added.paused = true;
            writer.Add(added);
            added.delta = 0;
            for (std::uint32_t k = 0; k < held; ++k) writer.Add(added);
        }
        writer.Add(frame);
    }
    while (!replay.checks.empty() && replay.checks.back().frame + 1 >= replay.frameCount) replay.checks.pop_back();
    replay.frames = writer.Bytes();
    replay.frameCount = writer.Count();
    return EncodeReplay(replay);
}

TEST_P(BoardTest, OnlyFramesTheGameRecordsAreCheckedAndPausedTimeCountsNone) {
    Board board(database_, {"--workers", "1", "--runs-per-minute", "1000"});
    const std::string& bytes = Game().bytes;
    const struct {
        const char* what;
        std::string body;
        int status;
    } cases[] = {
        {"a flood of unpaused frames of no time", WithFramesAfter(bytes, 1u << 22, 0, false), 400},
        {"paused frames of 900 000 000 ms", WithFramesAfter(bytes, 2, 900000000, true), 400},
        {"a frame beyond the frame clock's longest step", WithFramesAfter(bytes, 1, kReplayMaxFrameMs + 1, false), 400},
        {"more than a whole game of time", WithFramesAfter(bytes, 400, kReplayMaxFrameMs, false), 400},
        {"a pause of 100 frames, each of a second as if it began the pause", WithFramesAfter(bytes, 100, 1000, true),
         400},
        {"a pause as the game records it: a frame of a second, then 100 held frames",
         WithPauseAfter(bytes, 1000, 100), 202},
    };
    std::string pausedId;
    for (const auto& c : cases) {
        auto res = board.Send(c.body, "Ann", kKeyA);
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what << ": " << res->body;
        if (c.status == 400) {
            EXPECT_NE(res->body.find("frames the game never records"), std::string::npos) << c.what;
        }
        if (c.status == 202) pausedId = IdOf(res);
    }
    // Refused before any check: nothing but the paused game was stored.
    ASSERT_NE(pausedId, "");
    const json run = board.WaitChecked(pausedId);
    ASSERT_EQ(run["status"], "listed") << run.dump() << board.Output();
    EXPECT_EQ(run["seconds"], PlaySeconds(bytes)) << "paused time counted";
    // Its curve ends where the game's own check of it ends: the frame that
    // begins the pause is played, the held frames take no time.
    ASSERT_TRUE(run.contains("curve")) << run.dump();
    const std::string path = TempDir() + "/paused.replay", course = TempDir() + "/paused.course";
    WriteFile(path, cases[5].body);
    GameProcess local(GLOWCHAIN_GAME_DIR, {"SDL_AUDIODRIVER=dummy"},
                      {GLOWCHAIN_BINARY, "--replay", path, "--check", "--course", course});
    ASSERT_EQ(local.WaitExit(120s), 0) << local.Output();
    sCourse played;
    ASSERT_TRUE(ReadCourse(ReadWholeFile(course), played) && !played.points.empty());
    EXPECT_DOUBLE_EQ(run["curve"]["seconds"].back().get<double>(), played.points.back().ms / 1000.0);
    EXPECT_EQ(run["curve"]["totals"].back(), run["total"]);
    EXPECT_EQ(board.Get("/api/runs?name=Ann")["runs"].size(), 1u);
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

// A level set that sends the steady player enemies without end: a game of
// well over 1000 kills, whose check prints far more than a board keeps of it.
std::string CrowdedGameDir(const std::string& store) {
    const std::string dir = TempDir() + "/crowded-" + store;
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_directory_symlink(fs::path(GLOWCHAIN_GAME_DIR) / "data", dir + "/data");
    fs::copy(fs::path(GLOWCHAIN_GAME_DIR) / "level5", dir + "/level1", fs::copy_options::recursive);
    fs::copy_file(fs::path(GLOWCHAIN_GAME_DIR) / "resolution.vimt", dir + "/resolution.vimt");
    WriteFile(dir + "/whois.vimt", "Glowchain level list, one level that never ends.\nNumber of levels:1\n"
                                   "Level 1 folder:level1/:\nLevel 1 goal score:10000000\n");
    std::string spawn = ReadWholeFile(dir + "/level1/spawn.vimt");
    const std::pair<const char*, const char*> set[] = {
        {"Least time between waves in milliseconds:", "600"},
        {"Random extra time between waves in milliseconds:", "0"},
        {"Least enemies per wave:", "4"},
        {"Random extra enemies per wave:", "0"},
    };
    for (const auto& [label, value] : set) {
        const std::size_t at = spawn.find(label);
        EXPECT_NE(at, std::string::npos) << label;
        if (at == std::string::npos) continue;
        const std::size_t from = at + std::strlen(label);
        spawn.replace(from, spawn.find('\n', from) - from, value);
    }
    WriteFile(dir + "/level1/spawn.vimt", spawn);
    return dir;
}

TEST_P(BoardTest, AGameOfMoreThanAThousandKillsIsListedAtTheTotalOfALocalCheck) {
    const std::string dir = CrowdedGameDir(GetParam());
    const std::string path = dir + "/crowded.replay";
    GameProcess autoplay(dir, {}, {AUTOPLAY_BINARY, "steady", "--record", path, "--seconds", "200"});
    ASSERT_EQ(autoplay.WaitExit(600s), 0) << autoplay.Output();
    GameProcess local(dir, {}, {GLOWCHAIN_BINARY, "--replay", path, "--check"});
    ASSERT_EQ(local.WaitExit(120s), 0);
    const std::string out = local.Output();
    std::size_t kills = 0;
    for (std::size_t at = 0; (at = out.find(" is shot\n", at)) != std::string::npos; ++at) ++kills;
    EXPECT_GE(kills, 1000u);
    EXPECT_GT(out.size(), 64u * 1024u) << "the check's output fits what the board kept before";
    const std::size_t result = out.rfind("result: level 1 cleared 0 total ");
    ASSERT_NE(result, std::string::npos) << out.substr(out.size() - std::min<std::size_t>(out.size(), 500));
    const long total = std::atol(out.c_str() + result + 32);

    Board board(database_, {"--workers", "1", "--game", dir});
    const std::string id = IdOf(board.Send(ReadWholeFile(path), "Ann", kKeyA));
    ASSERT_NE(id, "");
    const json run = board.WaitChecked(id);
    ASSERT_EQ(run["status"], "listed") << run.dump() << board.Output();
    EXPECT_EQ(run["total"], total);
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

TEST_P(BoardTest, ACheckThatCouldNotStartLeavesItsRunPendingAndIsTriedAgain) {
    // A checker that cannot become the game (its exec fails, as with no
    // descriptors or memory left) until the game appears where it looks.
    const std::string dir = TempDir() + "/late-checker-" + GetParam();
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string script = dir + "/check";
    WriteFile(script, "#!/bin/sh\nexec " + dir + "/game \"$@\"\n");
    chmod(script.c_str(), 0755);
    Board board(database_, {"--workers", "1", "--checker", script, "--check-reads", "/bin/sh", "--check-reads",
                            GLOWCHAIN_BINARY});
    const std::string id = IdOf(board.Send(Game().bytes, "Ann", kKeyA));
    ASSERT_NE(id, "");
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(board.Get("/api/runs/" + id)["status"], "pending") << board.Output();
    EXPECT_NE(board.Output().find("event=check_not_started "), std::string::npos) << board.Output();
    fs::create_symlink(GLOWCHAIN_BINARY, dir + "/game");
    const json run = board.WaitChecked(id);
    ASSERT_EQ(run["status"], "listed") << run.dump() << board.Output();
    EXPECT_EQ(run["total"], Game().total);
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

TEST_P(BoardTest, OnlyTheWorkerHoldingARunsLeaseFinishesIt) {
    // A check that takes longer than its lease: another worker takes the run.
    const std::string slow = HelperChecker("slower-check-" + GetParam(), std::string("delay 4 ") + GLOWCHAIN_BINARY);
    std::vector<std::string> lateArgs = {"--workers", "1", "--checker", slow, "--lease-seconds", "1"};
    for (const std::string& arg : HelperCheckerReads()) lateArgs.push_back(arg);
    Board late(database_, lateArgs);
    const std::string id = IdOf(late.Send(Game().bytes, "Ann", kKeyA));
    ASSERT_NE(id, "");
    for (int i = 0; i < 100 && late.Output().find("event=check_started worker=0 run=" + id) == std::string::npos; ++i)
        std::this_thread::sleep_for(50ms);
    Board holder(database_, {"--workers", "1", "--lease-seconds", "30"});
    const json run = holder.WaitChecked(id);
    ASSERT_EQ(run["status"], "listed") << run.dump() << holder.Output() << "\n--- late:\n" << late.Output();
    // The first worker's result comes after its lease went: dropped, and said so.
    for (int i = 0; i < 200 && late.Output().find("verdict=late") == std::string::npos; ++i)
        std::this_thread::sleep_for(50ms);
    EXPECT_NE(late.Output().find("run=" + id + " verdict=late"), std::string::npos) << late.Output();
    EXPECT_EQ(holder.Get("/api/runs/" + id)["total"], Game().total);
    EXPECT_EQ(late.Stop(), 0);
    EXPECT_EQ(holder.Stop(), 0);
}

// A stand-in checker tries, in the board's place, what a check must not do.
TEST_P(BoardTest, ACheckerIsConfinedToItsFolderTheGameAndItsLibraries) {
    // What it must not read: the board's SQLite file (PostgreSQL: a file of
    // the board's); what it must not write or empty: a file beside it.
    const std::string readTarget = Postgres(GetParam()) ? TempDir() + "/board-secret" : database_.substr(7);
    if (Postgres(GetParam())) WriteFile(readTarget, "secret");
    const std::string writeTarget = TempDir() + "/board-file-" + GetParam();
    WriteFile(writeTarget, "kept");
    const std::string probe = HelperChecker("probe-check-" + GetParam(), "probe " + readTarget + " " + writeTarget);
    // A killed board's check folder goes at the next start; a running board's stays.
    const char* tmp = std::getenv("TMPDIR");
    const std::string root = tmp && *tmp ? tmp : "/tmp";
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string stale = root + "/glowchain-check-" + std::to_string(gone) + "-test37";
    const std::string live = root + "/glowchain-check-" + std::to_string(getpid()) + "-test37";
    fs::create_directories(stale + "/data");
    fs::create_directories(live);
    WriteFile(stale + "/run.replay", "left by a killed board");

    std::vector<std::string> args = {"--workers", "1", "--checker", probe};
    for (const std::string& arg : HelperCheckerReads()) args.push_back(arg);
    Board board(database_, args);
    EXPECT_FALSE(fs::exists(stale)) << board.Output();
    EXPECT_TRUE(fs::exists(live));
    fs::remove_all(live);
    // Each try is made again on every run: a confinement that held once by chance shows.
    int always = kProbeProcess | kProbeTcp | kProbeUdp | kProbeUnix | kProbeSignal | kProbeTrace | kProbeIoUring;
    if (LandlockAbi() >= 1) {
        always |= kProbeWrite | kProbeReadBoardFile | kProbeReadEnviron | kProbeReadSystem;
    } else {
        std::cout << "no Landlock in this kernel: reads and writes outside the check's folder not confined"
                  << std::endl;
    }
    always |= kProbeTruncate | kProbeOpenTruncate;  // Landlock's right or the filter
    const struct {
        int bit;
        const char* what;
    } breaches[] = {
        {kProbeProcess, "created a process"},
        {kProbeWrite, "opened a file of the board's for writing"},
        {kProbeTruncate, "truncated a file of the board's"},
        {kProbeOpenTruncate, "emptied a file of the board's by opening it with O_TRUNC"},
        {kProbeTcp, "opened a TCP socket"},
        {kProbeUdp, "opened a UDP socket"},
        {kProbeUnix, "opened a Unix socket"},
        {kProbeSignal, "could signal the board or join its process group"},
        {kProbeTrace, "could trace the board"},
        {kProbeReadBoardFile, "read the board's database"},
        {kProbeReadEnviron, "read the board's /proc/PID/environ"},
        {kProbeReadSystem, "read /etc/passwd"},
        {kProbeIoUring, "set up an io_uring"},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("run " + std::to_string(i));
        std::string body = Game().bytes;
        if (i > 0) body = EndedAt(body, Decode(body).frameCount - 10 * i);  // another run, the same play
        const std::string id = IdOf(board.Send(body, "Ann" + std::to_string(i), std::string(40, 'a' + i)));
        ASSERT_NE(id, "");
        const json run = board.WaitChecked(id);
        ASSERT_EQ(run["status"], "listed") << run.dump() << board.Output();
        EXPECT_EQ(run["cleared"], kProbeOwnFolder | kProbeGameFolder) << "the probe could not write in its own "
                                                                         "folder or read the game's";
        const long total = run["total"];
        for (const auto& b : breaches) {
            if (always & b.bit) {
                EXPECT_EQ(total & b.bit, 0) << "the checker " << b.what;
            }
        }
        EXPECT_EQ(ReadWholeFile(writeTarget), "kept");
    }
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

}  // namespace

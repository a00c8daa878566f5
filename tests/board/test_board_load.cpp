// The board under load and attack: replays that would cost more than a game,
// the admin commands on a store that is not there.
#include <fstream>
#include <sstream>

#include "tests/board/board_fixture.h"

namespace fs = std::filesystem;

namespace {

// The process's user and system time so far, from /proc.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t end = text.rfind(')');
    if (end == std::string::npos) return -1;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    double ticks = 0;
    // utime and stime are the 14th and 15th fields; the 3rd comes first after the name.
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A real game's start (its click, clock and random state) with frames of one's own.
struct sFrames {
    std::uint32_t count;
    std::int32_t delta;
    bool paused;
    bool button = false;
};
std::string WithFrames(const std::string& bytes, std::initializer_list<sFrames> runs) {
    sReplay replay = Decode(bytes);
    cReplayFrameWriter writer;
    for (const sFrames& run : runs) {
        sReplayFrame frame;
        frame.delta = run.delta;
        frame.paused = run.paused;
        frame.button = run.button;
        for (std::uint32_t i = 0; i < run.count; ++i) writer.Add(frame);
    }
    replay.frames = writer.Bytes();
    replay.frameCount = writer.Count();
    replay.checks.clear();
    return EncodeReplay(replay);
}

}  // namespace

// Each replay here would have cost a check seconds of CPU (the first, 10.5 s,
// cut at the check's limit); each is refused as it arrives, at its first frame
// that no game records, and nothing is stored or checked.
TEST_P(BoardTest, ReplaysCostlierThanAGameAreRefusedAsTheyArrive) {
    Board board(database_, {"--workers", "1", "--runs-per-minute", "1000"});
    const std::string& game = Game().bytes;
    const std::uint32_t most = kReplayMaxFrames - 2;
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"16.7 million paused frames of no time on the splash screen, never clicking",
         WithFrames(game, {{1, 16, false}, {most, 0, true}})},
        {"16.7 million frames on the splash screen, never clicking", WithFrames(game, {{most, 1, false}})},
        {"a click, then 16.7 million paused frames of no time", WithFrames(game, {{1, 16, false, true}, {most, 0, true}})},
        {"a click, a pause, then 16.7 million held frames",
         WithFrames(game, {{1, 16, false, true}, {1, 16, true}, {most - 1, 0, true}})},
        {"a pause of a day at 144 frames a second",
         WithFrames(game, {{1, 16, false, true}, {100, 16, false}, {1, 16, true}, {144u * 86400u, 0, true}})},
        {"a pause begun again on every frame",
         WithFrames(game, {{1, 16, false, true}, {1, 16, true}, {200000, 1, true}})},
    };
    const double before = CpuSeconds(board.pid());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto res = board.Send(c.body, "Ann", kKeyA);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << res->body;
        EXPECT_NE(res->body.find("frames the game never records"), std::string::npos) << res->body;
    }
    // Each decoded only to its first impossible frame: the board spent a fraction
    // of one honest game's check on all of them together.
    const double spent = CpuSeconds(board.pid()) - before;
    EXPECT_LT(spent, 1.0) << "CPU seconds spent refusing them";
    EXPECT_EQ(board.Get("/api/runs?name=Ann")["runs"].size(), 0u);
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

// An admin command given a store that is not there says so and fails; it
// makes none. One given a board's store works as ever.
TEST_P(BoardTest, AdminCommandsOpenOnlyAStoreThatIsThere) {
    const std::string missingFile = TempDir() + "/no-such-board.db";
    const std::string notABoard = TempDir() + "/empty.db";
    { std::ofstream(notABoard).flush(); }
    std::vector<std::string> missing = {"sqlite:" + missingFile, "sqlite:" + notABoard};
    if (Postgres(GetParam())) missing.push_back(database_);  // the tables were dropped: a database, but no store
    for (const std::string& url : missing) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"hide-name", "Alice", "--reason", "mistyped"},
              std::vector<std::string>{"list-hidden"}, std::vector<std::string>{"log"}}) {
            SCOPED_TRACE(url + " " + args[0]);
            const sAdmin admin = Admin(url, args);
            EXPECT_NE(admin.status, 0) << admin.output;
            EXPECT_NE(admin.output.find("no board store at " + url), std::string::npos) << admin.output;
            EXPECT_EQ(admin.output.find("hid Alice"), std::string::npos) << admin.output;
        }
    }
    EXPECT_FALSE(fs::exists(missingFile));
    EXPECT_EQ(fs::file_size(notABoard), 0u);

    Board board(database_, {"--workers", "0"});
    const sAdmin hide = Admin(database_, {"hide-name", "Alice", "--reason", "offensive name"});
    EXPECT_EQ(hide.status, 0) << hide.output;
    EXPECT_NE(hide.output.find("hid Alice"), std::string::npos) << hide.output;
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

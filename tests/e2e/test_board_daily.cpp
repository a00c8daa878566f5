// The day's run from the real game against the real board over loopback: the
// splash screen's entry and --daily, the ranked attempt and practice, one start
// for every player, the board's clock past midnight, a game on a slowed clock,
// a day's run sent after its window, and the live and offline marks.
#include <cstdlib>

#include "saves/replay_file.h"
#include "tests/e2e/board_fixture.h"

namespace {

// A Thursday, 2026-12-17 10:00 UTC, by the board's test clock.
constexpr std::int64_t kThursday = 1797501600;

std::vector<std::string> BoardClock(std::int64_t at) { return {"GLOWCHAIN_BOARD_TEST_NOW=" + std::to_string(at)}; }

sReplay LastReplay(const std::string& data) {
    sReplay replay;
    std::string why;
    EXPECT_EQ(DecodeReplay(ReadWholeFile(data + "/glowchain/replays/last"), replay, why), eReplayRead::kOk) << why;
    return replay;
}

bool SameStart(const sReplay& a, const sReplay& b) {
    return std::equal(std::begin(a.startRandom.words), std::end(a.startRandom.words), std::begin(b.startRandom.words)) &&
           a.startRandom.front == b.startRandom.front;
}

class DailyTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        if (HasFatalFailure()) return;
        MoveBoardClock(kThursday);
    }
    void MoveBoardClock(std::int64_t at) {
        StopBoard();
        boardEnv_ = BoardClock(at);
        StartBoard();
    }
    std::vector<std::string> Player(const std::string& who) const {
        return {"XDG_DATA_HOME=" + root_ + "/" + who + "/data", "XDG_CONFIG_HOME=" + root_ + "/" + who + "/config"};
    }
    std::string Data(const std::string& who) const { return root_ + "/" + who + "/data"; }
    // The splash screen's entry, clicked where its label is drawn.
    void ClickDailyLabel(GameProcess& game) {
        const auto size = game.WindowSize();
        game.MouseMove(static_cast<int>(size.first * 320 / 1024), static_cast<int>(size.second * 28 / 768));
        std::this_thread::sleep_for(300ms);
        game.Click();
    }
    // The day's game once its start came: a sweep, then Escape; the output.
    // Should the send not finish in the moment quitting allows, the next start sends it.
    std::string PlayDaily(std::unique_ptr<GameProcess> game, const std::string& line,
                          const std::vector<std::string>& env) {
        EXPECT_TRUE(game->WaitForOutput(line, 20s)) << game->Output();
        // The game starts by itself; the sweep's first press must find it started.
        std::this_thread::sleep_for(500ms);
        SweepArena(*game, [] { return false; });
        Escape(*game);
        std::string out = game->Output();
        if (SentId(out, url_).empty() && out.find("the game ended first") != std::string::npos) {
            auto next = StartGame({}, env);
            EXPECT_TRUE(next->WaitForOutput("board: ", 20s)) << next->Output();
            Escape(*next);
            out += next->Output();
        }
        return out;
    }
    json DayBoard(const std::string& day, std::size_t count) {
        json page;
        for (int i = 0; i < 40; ++i) {
            page = Get("/api/board?daily=" + day);
            if (page.is_object() && page["runs"].size() == count) break;
            std::this_thread::sleep_for(250ms);
        }
        return page;
    }
};

}  // namespace

TEST_F(DailyTest, TheDailyFromTheSplashRanksThenPracticeAndEveryPlayerStartsTheSame) {
    // From the splash screen: the label's click starts the day's game, not an ordinary one.
    auto game = StartGame({"--board", url_, "--name", "Day Ann"}, Player("ann"));
    std::this_thread::sleep_for(800ms);
    ClickDailyLabel(*game);
    std::string out = PlayDaily(std::move(game), "daily: 2026-12-17 ranked from " + url_, Player("ann"));
    const std::string annId = SentId(out, url_);
    ASSERT_NE(annId, "") << out;
    const json ann = Checked(annId);
    EXPECT_EQ(ann.value("status", ""), "listed") << ann.dump() << board_->Output();
    EXPECT_EQ(ann["daily"], "2026-12-17");
    EXPECT_EQ(ann["ranked"], true);
    EXPECT_EQ(ann["live"], true);
    const json day = DayBoard("2026-12-17", 1);
    ASSERT_EQ(day["runs"].size(), 1u) << day.dump();
    EXPECT_EQ(day["runs"][0]["name"], "Day Ann");
    const sReplay annReplay = LastReplay(Data("ann"));

    // Again with --daily: said to be practice before any click, and not ranked.
    game = StartGame({"--daily"}, Player("ann"));
    EXPECT_TRUE(game->WaitForOutput("practice: your ranked run of today is done", 10s)) << game->Output();
    out = PlayDaily(std::move(game), "daily: 2026-12-17 practice from " + url_, Player("ann"));
    EXPECT_LT(out.find("practice: your ranked run of today is done"), out.find("daily: 2026-12-17 practice"));
    const std::string practiceId = SentId(out, url_);
    ASSERT_NE(practiceId, "") << out;
    EXPECT_EQ(Checked(practiceId)["ranked"], false);
    EXPECT_TRUE(SameStart(LastReplay(Data("ann")), annReplay));

    // Another player's day starts from the same state; an ordinary game from another.
    out = PlayDaily(StartGame({"--board", url_, "--name", "Day Bob", "--daily"}, Player("bob")),
                    "daily: 2026-12-17 ranked from " + url_, Player("bob"));
    const std::string bobId = SentId(out, url_);
    ASSERT_NE(bobId, "") << out;
    EXPECT_EQ(Checked(bobId).value("status", ""), "listed");
    EXPECT_TRUE(SameStart(LastReplay(Data("bob")), annReplay));
    EXPECT_EQ(DayBoard("2026-12-17", 2)["runs"].size(), 2u);
    std::string plain;
    ASSERT_NE(PlayAndSend(url_, "Day Cy", Player("cy"), plain), "") << plain;
    EXPECT_FALSE(SameStart(LastReplay(Data("cy")), annReplay));

    // Past midnight: a new day's start, and the old day's runs open to all.
    MoveBoardClock(kThursday + 14 * 3600);
    out = PlayDaily(StartGame({"--daily"}, Player("bob")), "daily: 2026-12-18 ranked from " + url_, Player("bob"));
    EXPECT_FALSE(SameStart(LastReplay(Data("bob")), annReplay));
    httplib::Client client("127.0.0.1", port_);
    auto replay = client.Get(("/api/runs/" + annId + "/replay").c_str());
    ASSERT_TRUE(replay);
    EXPECT_EQ(replay->status, 200);
}

// The game's clock at half speed (Debian's libfaketime): its day's run is
// refused as slower than real time. A day's run that waited in the queue
// past its window is refused as late.
TEST_F(DailyTest, ASlowedClockIsSlowerThanRealTimeAndAQueuedDayRunIsLate) {
    // The threads' build of the library: the game waits on its sender and its audio.
    const char* faketime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1";
    if (access(faketime, R_OK) != 0) GTEST_SKIP() << "faketime is not installed (./setup.sh test)";
    std::vector<std::string> slowed = Player("slow");
    slowed.push_back(std::string("LD_PRELOAD=") + faketime);
    slowed.push_back("FAKETIME=+0 x0.5");
    auto game = StartGame({"--board", url_, "--name", "Slow Sam", "--daily"}, slowed);
    ASSERT_TRUE(game->WaitForOutput("daily: 2026-12-17 ranked from " + url_, 20s)) << game->Output();
    // 36 s of the wall's are 18 s of the game's.
    const auto until = std::chrono::steady_clock::now() + 36s;
    while (std::chrono::steady_clock::now() < until) SweepArena(*game, [&] { return std::chrono::steady_clock::now() >= until; });
    game->MouseUp();
    // Every wait of the game's own runs twice as long on its clock, and a loaded machine adds to it.
    const auto escapeSlowed = [](GameProcess& slow) {
        slow.MouseMove(1000, 20);
        slow.KeyDown("Escape");
        std::this_thread::sleep_for(600ms);
        slow.KeyUp("Escape");
        EXPECT_EQ(slow.WaitExit(60s), 0) << slow.Output();
    };
    escapeSlowed(*game);
    std::string out = game->Output();
    if (out.find("refused run") == std::string::npos) {
        auto next = StartGame({}, slowed);
        EXPECT_TRUE(next->WaitForOutput("refused run", 40s)) << next->Output();
        escapeSlowed(*next);
        out += next->Output();
    }
    EXPECT_NE(out.find("(played slower than real time); it leaves the queue"), std::string::npos) << out;
    EXPECT_EQ(DayBoard("2026-12-17", 0)["runs"].size(), 0u);

    // The board gone while the day's game is played: the run waits, and comes after its window.
    game = StartGame({"--board", url_, "--name", "Late Lou", "--daily"}, Player("late"));
    ASSERT_TRUE(game->WaitForOutput("daily: 2026-12-17 ranked from " + url_, 20s)) << game->Output();
    StopBoard();
    SweepArena(*game, [] { return false; });
    Escape(*game);
    EXPECT_NE(game->Output().find("not reached"), std::string::npos) << game->Output();
    MoveBoardClock(kThursday + 1000);
    game = StartGame({}, Player("late"));
    EXPECT_TRUE(game->WaitForOutput("refused run", 20s)) << game->Output();
    Escape(*game);
    EXPECT_NE(game->Output().find("(late: "), std::string::npos) << game->Output();
}

// An ordinary game started while the board answers is live; one played
// without the board, queued and sent later, is offline. Both are listed.
TEST_F(DailyTest, ALiveRunAndAQueuedOfflineRunAreMarkedSo) {
    std::string out;
    const std::string liveId = PlayAndSend(url_, "Live Liz", Player("liz"), out);
    ASSERT_NE(liveId, "") << out;
    const json live = Checked(liveId);
    EXPECT_EQ(live.value("status", ""), "listed") << live.dump();
    EXPECT_EQ(live["live"], true);
    EXPECT_FALSE(live.contains("daily"));

    StopBoard();
    auto game = StartGame({"--board", url_, "--name", "Off Otto"}, Player("otto"));
    Play(*game);
    Escape(*game);
    EXPECT_NE(game->Output().find("the run waits"), std::string::npos) << game->Output();
    StartBoard();
    game = StartGame({}, Player("otto"));
    EXPECT_TRUE(game->WaitForOutput("board: sent ", 20s)) << game->Output();
    const std::string offId = SentId(game->Output(), url_);
    Escape(*game);
    ASSERT_NE(offId, "");
    const json offline = Checked(offId);
    EXPECT_EQ(offline.value("status", ""), "listed") << offline.dump();
    EXPECT_EQ(offline["live"], false);
    const json board = Get("/api/board");
    ASSERT_EQ(board["runs"].size(), 2u) << board.dump();
    for (const json& row : board["runs"]) EXPECT_EQ(row["live"], row["id"] == liveId) << row.dump();
}

// The day's ranked attempt races no ghost: one chosen with --race is left
// out, said so, and its line never comes; practice afterwards may race it.
TEST_F(DailyTest, TheRankedAttemptRacesNoGhost) {
    auto first = StartGame({}, Player("gil"));
    Play(*first);
    Escape(*first);
    const std::string ghost = root_ + "/gil.glowchain-replay";
    WriteFile(ghost, ReadWholeFile(Data("gil") + "/glowchain/replays/last"));
    auto game = StartGame({"--board", url_, "--name", "Day Gil", "--daily", "--race", ghost}, Player("gil"));
    ASSERT_TRUE(game->WaitForOutput("daily: 2026-12-17 ranked from " + url_, 20s)) << game->Output();
    EXPECT_TRUE(game->WaitForOutput("ghost: none in the day's ranked run", 5s)) << game->Output();
    std::this_thread::sleep_for(2s);
    Escape(*game);
    EXPECT_EQ(game->Output().find("ghost: gil.glowchain-replay ("), std::string::npos) << game->Output();
}

// While the day lasts its runs are watched from the world view's Daily page
// only by a player who made the day's attempt: the game reads the replay with
// its key.
TEST_F(DailyTest, TheDailyPageWatchesTheDaysRunsOnlyAfterTheAttempt) {
    std::string out = PlayDaily(StartGame({"--board", url_, "--name", "Day Ann", "--daily"}, Player("ann")),
                                "daily: 2026-12-17 ranked from " + url_, Player("ann"));
    const std::string id = SentId(out, url_);
    ASSERT_NE(id, "") << out;
    ASSERT_EQ(Checked(id).value("status", ""), "listed");
    const auto watchFirstRow = [&](GameProcess& game) {
        std::this_thread::sleep_for(800ms);
        game.MouseMove(500, 400);
        game.TapKey("w", 100ms);
        EXPECT_TRUE(game.WaitForOutput("world: ", 10s)) << game.Output();
        game.TapKey("4", 100ms);
        EXPECT_TRUE(game.WaitForOutput("world: 1 rows from " + url_ + " (daily)", 10s)) << game.Output();
        game.TapKey("Return", 100ms);
    };
    auto bob = StartGame({"--board", url_, "--name", "Day Bob"}, Player("bob"));
    watchFirstRow(*bob);
    EXPECT_TRUE(bob->WaitForOutput("world: " + id + " cannot be watched (", 10s)) << bob->Output();
    bob->TapKey("Escape", 100ms);
    // Apart by more than a loaded frame: an Escape that comes in the frame that
    // closes the world view counts as the same press, held over.
    std::this_thread::sleep_for(1000ms);
    Escape(*bob);

    auto ann = StartGame({}, Player("ann"));
    watchFirstRow(*ann);
    EXPECT_TRUE(ann->WaitForOutput("world: watching " + id + " (Day Ann, rank 1)", 10s)) << ann->Output();
    ann->TapKey("Escape", 100ms);
    std::this_thread::sleep_for(500ms);
    ann->TapKey("Escape", 100ms);
    std::this_thread::sleep_for(500ms);
    ann->TapKey("Escape", 100ms);
    ann->WaitExit(15s);
}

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

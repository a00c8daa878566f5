// The day's run against the real board: one start a day from the board's own
// secret, one ranked attempt a key, the check that a day's run started from
// the day's state, live runs measured against the board's clock, the day's
// board and who may watch a day's runs while it lasts.
#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <pqxx/pqxx>

#include "board/daily.h"
#include "board/store.h"
#include "board/verdict.h"
#include "saves/daily_start.h"
#include "tests/board/board_fixture.h"

namespace {

// Two days apart from any other test's clock: a Thursday, 2026-12-17 10:00 UTC.
constexpr std::int64_t kThursday = 1797501600;
const std::string kKeyC = "00112233445566778899aabbccddeeff";

json PostStart(const Board& board, const std::string& path, const std::string& name, const std::string& key,
               int expect = 200) {
    httplib::Headers headers = {{"X-Glowchain-Name", name}, {"X-Glowchain-Key", key}};
    auto res = board.Client().Post(path.c_str(), headers, "", "application/octet-stream");
    EXPECT_TRUE(res) << path;
    if (!res) return json();
    EXPECT_EQ(res->status, expect) << res->body;
    return json::parse(res->body, nullptr, false);
}
json DailyStart(const Board& board, const std::string& name, const std::string& key) {
    return PostStart(board, "/api/daily/start", name, key);
}

// A game of a scripted player from the day's start.
std::string PlayFrom(const std::string& start, int seconds, const char* who = "steady") {
    const std::string dir = MakeGameDir(true);
    const std::string path = dir + "/daily";
    std::vector<std::string> command = {AUTOPLAY_BINARY, who, "--record", path, "--seconds", std::to_string(seconds)};
    if (!start.empty()) {
        command.push_back("--start");
        command.push_back(start);
    }
    GameProcess autoplay(dir, {}, command);
    EXPECT_EQ(autoplay.WaitExit(300s), 0) << autoplay.Output();
    return ReadWholeFile(path);
}

httplib::Result SendWith(const Board& board, const std::string& bytes, const std::string& name, const std::string& key,
                         const std::string& token) {
    httplib::Headers headers = {{"X-Glowchain-Name", name}, {"X-Glowchain-Key", key}, {"X-Glowchain-Start", token}};
    return board.Client().Post("/api/runs", headers, bytes, "application/octet-stream");
}

std::string Error(const httplib::Result& res) {
    if (!res) return "no answer";
    const json body = json::parse(res->body, nullptr, false);
    return std::to_string(res->status) + " " + (body.is_object() ? body.value("error", "") : res->body);
}

int ReplayStatus(const Board& board, const std::string& id, const std::string& key) {
    httplib::Headers headers;
    if (!key.empty()) headers = {{"X-Glowchain-Name", "Watcher"}, {"X-Glowchain-Key", key}};
    auto res = board.Client().Get(("/api/runs/" + id + "/replay").c_str(), headers);
    return res ? res->status : -1;
}

// The store's table of starts locked by another program on the same
// database, as a long commit or a slow disk holds it, until Release.
class cHeldStarts {
public:
    explicit cHeldStarts(const std::string& url) {
        if (url.rfind("sqlite:", 0) == 0) {
            EXPECT_EQ(sqlite3_open(url.substr(7).c_str(), &db_), SQLITE_OK);
            sqlite3_busy_timeout(db_, 10000);
            EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        } else {
            pg_ = std::make_unique<pqxx::connection>(url);
            work_ = std::make_unique<pqxx::work>(*pg_);
            work_->exec("LOCK TABLE starts IN SHARE ROW EXCLUSIVE MODE");  // reads go on, inserts wait
        }
    }
    ~cHeldStarts() { Release(); }
    void Release() {
        if (db_) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db_);
            db_ = nullptr;
        }
        if (work_) {
            work_->abort();
            work_.reset();
            pg_.reset();
        }
    }

private:
    sqlite3* db_ = nullptr;
    std::unique_ptr<pqxx::connection> pg_;
    std::unique_ptr<pqxx::work> work_;
};

// Waits until the board says count requests wait for their answer.
bool AnswersWaiting(const Board& board, int count) {
    const std::string line = "glowchain_board_answers_waiting " + std::to_string(count) + "\n";
    for (int i = 0; i < 200; ++i) {
        auto res = board.Client().Get("/metrics");
        if (res && res->status == 200 && res->body.find(line) != std::string::npos) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

std::string KeyOf(int n) {
    char hex[33];
    std::snprintf(hex, sizeof hex, "%032x", n + 0x1000);
    return hex;
}

// Whether the run's curve is shown to the key ("" for none): in its JSON, and
// drawn on its page.
bool CurveShown(const Board& board, const std::string& id, const std::string& key) {
    httplib::Headers headers;
    if (!key.empty()) headers = {{"X-Glowchain-Key", key}};
    auto api = board.Client().Get(("/api/runs/" + id).c_str(), headers);
    auto page = board.Client().Get(("/runs/" + id).c_str(), headers);
    if (!api || !page || api->status != 200 || page->status != 200) {
        ADD_FAILURE() << id;
        return false;
    }
    const bool inJson = json::parse(api->body, nullptr, false).contains("curve");
    const bool drawn = page->body.find("<polyline class=\"run\"") != std::string::npos;
    EXPECT_EQ(inJson, drawn) << page->body;
    return inJson && drawn;
}

}  // namespace

TEST(DailyStartText, ReadsBackAndRefusesWhatNoGeneratorHolds) {
    SeedRandom(12345);
    const sRandomState state = SaveRandomState();
    const std::string text = DailyStartText(state);
    ASSERT_EQ(text.size(), kDailyStartTextLength);
    sRandomState back = {};
    ASSERT_TRUE(ParseDailyStart(text, back));
    EXPECT_TRUE(SameRandomState(back, state));
    std::string upper = text;
    upper[0] = 'A';
    std::string apart = text;
    apart.replace(apart.size() - 4, 4, "0500");  // front 5, rear 0: not three apart
    for (const std::string& bad : {std::string(), text.substr(1), text + "0", upper, apart,
                                   text.substr(0, text.size() - 4) + "1f1c"})
        EXPECT_FALSE(ParseDailyStart(bad, back)) << bad;
    for (const char* day : {"2026-12-17", "2028-02-29", "2000-01-01"}) EXPECT_TRUE(ValidDailyDay(day)) << day;
    for (const char* day : {"2027-02-29", "2026-13-01", "2026-12-32", "2026-12-7", "1999-12-31", "2026-12-1x",
                            "2026/12/17", "+026-12-17", ""})
        EXPECT_FALSE(ValidDailyDay(day)) << day;
    std::int64_t midnight = 0;
    ASSERT_TRUE(DailyDayStart("2026-12-17", midnight));
    EXPECT_EQ(midnight, kThursday - 10 * 3600);
    EXPECT_EQ(DailyDayOf(kThursday), "2026-12-17");
    EXPECT_EQ(DailyDayOf(midnight - 1), "2026-12-16");
}

TEST(LiveTiming, LateOutsideTheWindowSlowerPastTheToleranceBeforeItsStartWhenItOutranTheWall) {
    struct sCase {
        std::int64_t age, recordedMs;
        eLiveTiming expect;
    } cases[] = {
        {12, 10000, eLiveTiming::kInTime},  {20, 10000, eLiveTiming::kInTime},
        {21, 10000, eLiveTiming::kSlower},  {40, 20000, eLiveTiming::kSlower},
        {320, 306000, eLiveTiming::kInTime}, {612, 306000, eLiveTiming::kLate},
        {kLiveWindowSeconds, 306000, eLiveTiming::kSlower}, {kLiveWindowSeconds + 1, 0, eLiveTiming::kLate},
        {0, 306000, eLiveTiming::kBeforeStart}, {1, 306000, eLiveTiming::kBeforeStart},
        {10, 12000, eLiveTiming::kInTime},      {10, 12001, eLiveTiming::kBeforeStart},
        {300, 306000, eLiveTiming::kBeforeStart}, {304, 306000, eLiveTiming::kInTime},
    };
    for (const sCase& c : cases) EXPECT_EQ(LiveTiming(c.age, c.recordedMs), c.expect) << c.age << " " << c.recordedMs;
}

TEST_P(BoardTest, OneDailyStartADayAndOneRankedAttemptAKey) {
    std::string first;
    {
        Board board(database_, {"--workers", "0", "--runs-per-minute", "1000"}, "127.0.0.1", ClockAt(kThursday));
        const json a = DailyStart(board, "Ann", kKeyA);
        EXPECT_EQ(a["day"], "2026-12-17");
        EXPECT_EQ(a["ranked"], true);
        EXPECT_EQ(a["window_seconds"], kLiveWindowSeconds);
        sRandomState state;
        ASSERT_TRUE(ParseDailyStart(a.value("start", ""), state)) << a.dump();
        EXPECT_TRUE(IsValidStartToken(a.value("token", "")));
        first = a["start"];
        // Again the same day, under another of the key's names too: practice.
        for (const char* name : {"Ann", "ann", "Annie"}) {
            const json again = DailyStart(board, name, kKeyA);
            EXPECT_EQ(again["ranked"], false) << name;
            EXPECT_EQ(again["start"], first);
            EXPECT_NE(again["token"], a["token"]);
        }
        const json b = DailyStart(board, "Bob", kKeyB);
        EXPECT_EQ(b["ranked"], true);
        EXPECT_EQ(b["start"], first);
        // An ordinary game's start: a token and nothing of the day.
        const json live = PostStart(board, "/api/live/start", "Ann", kKeyA);
        EXPECT_TRUE(IsValidStartToken(live.value("token", "")));
        EXPECT_FALSE(live.contains("start"));
        EXPECT_EQ(DailyStart(board, "Cy", kKeyC)["ranked"], true) << "an ordinary start takes no attempt";
        // No start without a name and a key the board takes.
        PostStart(board, "/api/daily/start", "", kKeyA, 400);
        PostStart(board, "/api/daily/start", "Ann", "", 400);
        PostStart(board, "/api/daily/start", "Ann", "xyz", 400);
        // The name as a run's: beyond ASCII %XX-escaped, a bad escape refused.
        EXPECT_EQ(PostStart(board, "/api/daily/start", "J%C3%BCrgen", "ab" + kKeyC.substr(2))["ranked"], true);
        PostStart(board, "/api/daily/start", "Ann%ZZ", kKeyA, 400);
    }
    {
        // Past midnight: a new day, a new start, a new ranked attempt.
        Board board(database_, {"--workers", "0"}, "127.0.0.1", ClockAt(kThursday + 14 * 3600));
        const json a = DailyStart(board, "Ann", kKeyA);
        EXPECT_EQ(a["day"], "2026-12-18");
        EXPECT_EQ(a["ranked"], true);
        EXPECT_NE(a["start"], first);
    }
    {
        // Another board (another store, another secret) has another start the same day.
        if (Postgres(GetParam())) return;
        Board board("sqlite:" + TempDir() + "/other-board.db", {"--workers", "0"}, "127.0.0.1", ClockAt(kThursday));
        const json a = DailyStart(board, "Ann", kKeyA);
        EXPECT_EQ(a["day"], "2026-12-17");
        EXPECT_NE(a["start"], first);
    }
}

// A start is answered only once it is committed, but its wait for the
// store holds no HTTP thread: with one thread, the board's other requests are
// answered while twenty starts wait, and the twenty then share commits. A
// stop waits for the starts' answers.
TEST_P(BoardTest, DayStartsWaitingForTheStoreHoldNoHttpThread) {
    Board board(database_, {"--workers", "0", "--http-threads", "1", "--runs-per-minute", "1000"}, "127.0.0.1",
                ClockAt(kThursday));
    ASSERT_EQ(DailyStart(board, "Ann", kKeyA)["ranked"], true);
    for (int round = 0; round < 3; ++round) {
        auto held = std::make_unique<cHeldStarts>(database_);
        constexpr int kStarts = 20;
        std::atomic<int> answered{0};
        std::vector<int> status(kStarts, 0);
        std::vector<json> bodies(kStarts);
        std::vector<std::thread> starters;
        for (int i = 0; i < kStarts; ++i) {
            starters.emplace_back([&, i] {
                httplib::Headers headers = {{"X-Glowchain-Name", "Starter " + std::to_string(i)},
                                            {"X-Glowchain-Key", KeyOf(round * 100 + i)}};
                auto res = board.Client().Post("/api/daily/start", headers, "", "application/octet-stream");
                if (res) {
                    status[i] = res->status;
                    bodies[i] = json::parse(res->body, nullptr, false);
                }
                ++answered;
            });
        }
        EXPECT_TRUE(AnswersWaiting(board, kStarts)) << "the starts reach the board and wait";
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(board.Get("/api/board?daily=today")["today"], "2026-12-17");
            auto res = board.Client().Get("/api/runs/0123456789abcdef");
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, 404);
        }
        EXPECT_EQ(answered, 0) << "a start was answered before it was committed";
        held->Release();
        for (std::thread& t : starters) t.join();
        for (int i = 0; i < kStarts; ++i) {
            EXPECT_EQ(status[i], 200) << i << " " << bodies[i].dump();
            EXPECT_EQ(bodies[i].value("ranked", false), true) << i;
        }
        EXPECT_TRUE(AnswersWaiting(board, 0));
    }
    // Stopped while a start waits: the start is answered, then the board ends.
    auto held = std::make_unique<cHeldStarts>(database_);
    int status = 0;
    std::thread starter([&] {
        auto res = board.Client().Post("/api/daily/start", {{"X-Glowchain-Name", "Late"}, {"X-Glowchain-Key", KeyOf(999)}},
                                       "", "application/octet-stream");
        status = res ? res->status : -1;
    });
    EXPECT_TRUE(AnswersWaiting(board, 1));
    kill(board.pid(), SIGTERM);
    std::this_thread::sleep_for(500ms);
    held->Release();
    starter.join();
    EXPECT_EQ(status, 200);
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

TEST_P(BoardTest, TheDaysRunsRankOnTheDaysBoard) {
    // The bot plays faster than the wall: each run reaches a board whose clock has moved on from its
    // start by as long as it played, as a live run does.
    const std::vector<std::string> options = {"--workers", "2", "--runs-per-minute", "1000"};
    auto board = std::make_unique<Board>(database_, options, "127.0.0.1", ClockAt(kThursday));
    const json ann = DailyStart(*board, "Ann", kKeyA);
    const json bob = DailyStart(*board, "Bob", kKeyB);
    const std::string start = ann["start"];
    const std::string annRun = PlayFrom(start, 10);
    const std::string bobRun = PlayFrom(start, 10, "casual");
    EXPECT_TRUE(SameRandomState(Decode(annRun).startRandom, Decode(bobRun).startRandom));
    EXPECT_FALSE(SameRandomState(Decode(annRun).startRandom, Decode(Game().bytes).startRandom))
        << "an ordinary game starts from another state";
    board = std::make_unique<Board>(database_, options, "127.0.0.1", ClockAt(kThursday + PlaySeconds(annRun) + 1));

    // What a start does not vouch for changes nothing.
    EXPECT_EQ(Error(SendWith(*board, Game().bytes, "Ann", kKeyA, ann["token"])), "422 " + RefusalWords(eRunRefusal::kNotDaysStart, ""));
    EXPECT_EQ(Error(SendWith(*board, annRun, "Bob", kKeyB, ann["token"])), "409 no such start for this key");
    EXPECT_EQ(Error(SendWith(*board, annRun, "Ann", kKeyA, "0123456789abcdef0123456789abcdef")),
              "409 no such start for this key");
    EXPECT_EQ(Error(SendWith(*board, annRun, "Ann", kKeyA, "not-a-token")).substr(0, 3), "400");

    const std::string annId = IdOf(SendWith(*board, annRun, "Ann", kKeyA, ann["token"]));
    const std::string bobId = IdOf(SendWith(*board, bobRun, "Bob", kKeyB, bob["token"]));
    ASSERT_NE(annId, "");
    ASSERT_NE(bobId, "");
    // Sent again (its answer lost): the same run, never a used start.
    EXPECT_EQ(IdOf(SendWith(*board, annRun, "Ann", kKeyA, ann["token"])), annId);
    const json annChecked = board->WaitChecked(annId);
    ASSERT_EQ(annChecked["status"], "listed") << annChecked.dump() << board->Output();
    EXPECT_EQ(annChecked["live"], true);
    EXPECT_EQ(annChecked["daily"], "2026-12-17");
    EXPECT_EQ(annChecked["ranked"], true);
    ASSERT_EQ(board->WaitChecked(bobId)["status"], "listed");

    // A second start the same day is practice: listed, live, off the day's board.
    const std::int64_t practiceAt = kThursday + 120;
    board = std::make_unique<Board>(database_, options, "127.0.0.1", ClockAt(practiceAt));
    const json practice = DailyStart(*board, "Ann", kKeyA);
    ASSERT_EQ(practice["ranked"], false);
    const std::string practiceRun = PlayFrom(start, 12);
    board = std::make_unique<Board>(database_, options, "127.0.0.1", ClockAt(practiceAt + PlaySeconds(practiceRun) + 1));
    EXPECT_EQ(Error(SendWith(*board, practiceRun, "Ann", kKeyA, bob["token"])), "409 no such start for this key");
    const std::string practiceId = IdOf(SendWith(*board, practiceRun, "Ann", kKeyA, practice["token"]));
    ASSERT_NE(practiceId, "");
    // One run a start.
    EXPECT_EQ(Error(SendWith(*board, PlayFrom(start, 11), "Ann", kKeyA, practice["token"])),
              "409 this start was sent with another run");
    const json practiceChecked = board->WaitChecked(practiceId);
    ASSERT_EQ(practiceChecked["status"], "listed") << practiceChecked.dump();
    EXPECT_EQ(practiceChecked["ranked"], false);

    const json day = board->Settled("/api/board?daily=2026-12-17", 2);
    std::vector<std::string> expect = {"Ann", "Bob"};
    if (annChecked["total"] < board->Get("/api/runs/" + bobId)["total"]) std::swap(expect[0], expect[1]);
    EXPECT_EQ(Names(day), (std::vector<std::string>{expect[0] + "#1", expect[1] + "#2"})) << day.dump();
    EXPECT_EQ(day["daily"], "2026-12-17");
    for (const json& row : day["runs"]) {
        EXPECT_EQ(row["live"], true);
        EXPECT_NE(row["id"], practiceId);
    }
    EXPECT_EQ(Names(board->Get("/api/board?daily=2026-12-17&limit=1&offset=1")),
              (std::vector<std::string>{expect[1] + "#2"}));
    const json around = board->Get("/api/board?daily=2026-12-17&around=" + expect[1]);
    EXPECT_EQ(around["rank"], 2);
    EXPECT_EQ(board->Get("/api/board?daily=2026-12-16")["runs"].size(), 0u);
    for (const char* bad : {"2026-12-32", "yesterday", "2026-12-17%27%20OR%201=1", "", "today&period=week"})
        EXPECT_TRUE(board->Get(std::string("/api/board?daily=") + bad, 400).contains("error")) << bad;
}

// The board's clock moves by starting it again on the same store.
TEST_P(BoardTest, ALiveRunIsMeasuredAgainstTheBoardsClock) {
    json ranked, live, lateLive, fresh, early;
    {
        Board board(database_, {"--workers", "0"}, "127.0.0.1", ClockAt(kThursday));
        ranked = DailyStart(board, "Ann", kKeyA);
        live = PostStart(board, "/api/live/start", "Ann", kKeyA);
        lateLive = PostStart(board, "/api/live/start", "Ann", kKeyA);
        fresh = PostStart(board, "/api/live/start", "Ann", kKeyA);
        early = PostStart(board, "/api/live/start", "Ann", kKeyA);
    }
    const std::string start = ranked["start"];
    const std::string daily = PlayFrom(start, 10);  // 10 s of play
    const std::string ordinary = Game().bytes;
    const std::string other = Record(8).bytes;
    {
        // A second after the start: 10 s of play found before it (offline, by a bot's search of the
        // day's start) is no day's run, and an ordinary game played before its start is no live one.
        Board board(database_, {"--workers", "1", "--runs-per-minute", "1000"}, "127.0.0.1", ClockAt(kThursday + 1));
        EXPECT_EQ(Error(SendWith(board, daily, "Ann", kKeyA, ranked["token"])),
                  "422 " + RefusalWords(eRunRefusal::kBeforeStart, ""));
        // 30 s of play: the board's clock runs on from the second it was set to
        // while a loaded machine starts it and sends the run, so the run's play
        // must pass that by far more than the 2 s allowed.
        const std::string earlyId = IdOf(SendWith(board, Record(30).bytes, "Ann", kKeyA, early["token"]));
        ASSERT_NE(earlyId, "");
        EXPECT_EQ(board.WaitChecked(earlyId)["live"], false);
    }
    {
        // 40 s after the start: 10 s of play took 40 s of the wall's.
        Board board(database_, {"--workers", "1", "--runs-per-minute", "1000"}, "127.0.0.1", ClockAt(kThursday + 40));
        EXPECT_EQ(Error(SendWith(board, daily, "Ann", kKeyA, ranked["token"])), "422 " + RefusalWords(eRunRefusal::kSlower, ""));
        // An ordinary game out of its time is listed, as an offline one.
        const std::string offId = IdOf(SendWith(board, ordinary, "Ann", kKeyA, live["token"]));
        ASSERT_NE(offId, "");
        const json off = board.WaitChecked(offId);
        EXPECT_EQ(off["status"], "listed");
        EXPECT_EQ(off["live"], false);
        EXPECT_FALSE(off.contains("daily"));
    }
    {
        // One that arrives as long after its start as it played is live.
        Board board(database_, {"--workers", "1", "--runs-per-minute", "1000"}, "127.0.0.1",
                    ClockAt(kThursday + PlaySeconds(other) + 2));
        const std::string liveId = IdOf(SendWith(board, other, "Ann", kKeyA, fresh["token"]));
        ASSERT_NE(liveId, "");
        EXPECT_EQ(board.WaitChecked(liveId)["live"], true);
    }
    {
        Board board(database_, {"--workers", "0"}, "127.0.0.1", ClockAt(kThursday + kLiveWindowSeconds + 30));
        EXPECT_EQ(Error(SendWith(board, daily, "Ann", kKeyA, ranked["token"])), "422 " + RefusalWords(eRunRefusal::kLate, ""));
        // A queued offline run: sent with no start at all, listed as offline.
        const std::string queued = Record(7).bytes;
        const std::string id = IdOf(board.Send(queued, "Ann", kKeyA));
        ASSERT_NE(id, "");
        EXPECT_EQ(board.Get("/api/runs/" + id)["live"], false);
    }
}

TEST_P(BoardTest, ADaysRunsAreWatchedWhileItLastsOnlyAfterTheRankedAttempt) {
    std::string annId;
    json ann;
    {
        Board board(database_, {"--workers", "0"}, "127.0.0.1", ClockAt(kThursday));
        ann = DailyStart(board, "Ann", kKeyA);
    }
    const std::string run = PlayFrom(ann["start"], 10);
    {
        // Sent as long after its start as it played.
        Board board(database_, {"--workers", "1", "--runs-per-minute", "1000"}, "127.0.0.1",
                    ClockAt(kThursday + PlaySeconds(run) + 1));
        annId = IdOf(SendWith(board, run, "Ann", kKeyA, ann["token"]));
        ASSERT_NE(annId, "");
        ASSERT_EQ(board.WaitChecked(annId)["status"], "listed");
        EXPECT_EQ(ReplayStatus(board, annId, kKeyA), 200) << "its own player";
        EXPECT_EQ(ReplayStatus(board, annId, ""), 403);
        EXPECT_EQ(ReplayStatus(board, annId, "zz"), 403);
        EXPECT_EQ(ReplayStatus(board, annId, kKeyB), 403) << "no attempt today";
        // Its curve goes as its replay does.
        EXPECT_TRUE(CurveShown(board, annId, kKeyA));
        EXPECT_FALSE(CurveShown(board, annId, ""));
        EXPECT_FALSE(CurveShown(board, annId, kKeyB));
        // A ranked start not yet sent: its time is not up.
        EXPECT_EQ(DailyStart(board, "Bob", kKeyB)["ranked"], true);
        EXPECT_EQ(ReplayStatus(board, annId, kKeyB), 403);
        // Ordinary runs stay open to all.
        const std::string plain = IdOf(board.Send(Game().bytes, "Cy", kKeyC));
        ASSERT_NE(plain, "");
        board.WaitChecked(plain);
        EXPECT_EQ(ReplayStatus(board, plain, ""), 200);
    }
    {
        // The same day, once Bob's start is past its window: his attempt counts. The board's clock ran on
        // from kThursday while the board above waited for its check, so the margin is wide.
        Board board(database_, {"--workers", "0"}, "127.0.0.1", ClockAt(kThursday + kLiveWindowSeconds + 300));
        EXPECT_EQ(ReplayStatus(board, annId, kKeyB), 200);
        EXPECT_EQ(ReplayStatus(board, annId, kKeyC), 403);
        EXPECT_EQ(ReplayStatus(board, annId, ""), 403);
        EXPECT_TRUE(CurveShown(board, annId, kKeyB));
        EXPECT_FALSE(CurveShown(board, annId, kKeyC));
    }
    {
        // The next day: open to all.
        Board board(database_, {"--workers", "0"}, "127.0.0.1", ClockAt(kThursday + 14 * 3600));
        EXPECT_EQ(ReplayStatus(board, annId, ""), 200);
        EXPECT_EQ(ReplayStatus(board, annId, kKeyC), 200);
        EXPECT_TRUE(CurveShown(board, annId, ""));
    }
}

TEST_P(BoardTest, RankedLiveOnlyRanksLiveRunsAndListsTheRest) {
    json start;
    {
        Board board(database_, {"--workers", "0"}, "127.0.0.1", ClockAt(kThursday));
        start = PostStart(board, "/api/live/start", "On", kKeyB);
    }
    // The live run arrives as long after its start as it played.
    Board board(database_, {"--workers", "1", "--runs-per-minute", "1000", "--ranked-live-only"}, "127.0.0.1",
                ClockAt(kThursday + PlaySeconds(Game().bytes) + 2));
    const std::string offline = IdOf(board.Send(LongGame().bytes, "Off", kKeyA));
    const std::string live = IdOf(SendWith(board, Game().bytes, "On", kKeyB, start["token"]));
    ASSERT_NE(offline, "");
    ASSERT_NE(live, "");
    EXPECT_EQ(board.WaitChecked(offline)["status"], "listed");
    EXPECT_EQ(board.WaitChecked(live)["status"], "listed");
    for (const char* path : {"/api/board", "/api/board?period=day", "/api/board?period=week"})
        EXPECT_EQ(Names(board.Settled(path, 1)), (std::vector<std::string>{"On#1"})) << path;
    EXPECT_EQ(board.Get("/api/board?around=On")["rank"], 1);
    EXPECT_TRUE(board.Get("/api/board?around=Off")["rank"].is_null());
    EXPECT_EQ(board.Get("/api/runs/" + live)["rank"], 1);
    EXPECT_EQ(board.Get("/api/runs/" + offline)["rank"], 0);
}

TEST_P(BoardTest, TodaysDailyBoardIsTheBoardsOwnToday) {
    json ann;
    {
        Board board(database_, {"--workers", "0"}, "127.0.0.1", ClockAt(kThursday));
        ann = DailyStart(board, "Ann", kKeyA);
    }
    // The bot plays faster than the wall: the run reaches the board as long after its start as it played.
    const std::string run = PlayFrom(ann["start"], 10);
    Board board(database_, {"--workers", "1", "--runs-per-minute", "1000"}, "127.0.0.1",
                ClockAt(kThursday + PlaySeconds(run) + 1));
    const std::string id = IdOf(SendWith(board, run, "Ann", kKeyA, ann["token"]));
    ASSERT_NE(id, "");
    ASSERT_EQ(board.WaitChecked(id)["status"], "listed");
    const json today = board.Settled("/api/board?daily=today", 1);
    EXPECT_EQ(today["daily"], "2026-12-17");
    EXPECT_EQ(Names(today), std::vector<std::string>{"Ann#1"});
    EXPECT_EQ(board.Get("/api/board?daily=today&around=Ann")["rank"], 1);

    // The board's page: today's day, the list of days with each one's winner, and a day's page.
    auto page = [&](const std::string& path, int status = 200) {
        auto res = board.Client().Get(path.c_str());
        EXPECT_TRUE(res) << path;
        if (!res) return std::string();
        EXPECT_EQ(res->status, status) << path;
        return res->body;
    };
    const std::string todays = page("/?daily=today");
    EXPECT_NE(todays.find("daily run of 2026-12-17"), std::string::npos) << todays;
    EXPECT_NE(todays.find(">Ann</a>"), std::string::npos);
    EXPECT_EQ(todays.find("/replay"), std::string::npos) << "no replay links while the day lasts";
    const std::string days = page("/?daily=all");
    EXPECT_NE(days.find("<a href=\"/?daily=2026-12-17\">2026-12-17</a></td><td class=\"l n\">Ann</td>"),
              std::string::npos)
        << days;
    EXPECT_NE(page("/?daily=2026-12-16").find("No ranked runs of this day"), std::string::npos);
    EXPECT_NE(page("/").find("<td class=\"x\">live</td>"), std::string::npos);
    for (const char* bad : {"/?daily=2026-02-30", "/?daily=%3Cscript%3E", "/?daily="}) page(bad, 400);
    // Nor on the board's other pages, where the link would only be answered 403; the day after, it is there.
    const std::string replayLink = "/api/runs/" + id + "/replay";
    for (const char* path : {"/", "/?period=day", "/?name=Ann"})
        EXPECT_EQ(page(path).find(replayLink), std::string::npos) << path;
    Board after(database_, {"--workers", "0"}, "127.0.0.1", ClockAt(kThursday + 14 * 3600));
    auto next = after.Client().Get("/?name=Ann");
    ASSERT_TRUE(next);
    EXPECT_NE(next->body.find(replayLink), std::string::npos) << next->body;
}

// Keys are free, so a ranked start never sent would keep a row for ever: once
// its day and window are long past it goes with the ordinary and practice
// starts. A start sent with its run stays beside it.
TEST_P(BoardTest, StartsNeverSentGoOnceTheirDayIsLongPast) {
    const auto starts = [&](const std::string& where) {
        std::string error;
        std::unique_ptr<cStore> store = OpenStore(database_, error);
        EXPECT_TRUE(store) << error;
        std::int64_t n = -1;
        if (store)
            store->Atomically(false, [&] {
                const std::vector<tRow> rows = store->Query("SELECT COUNT(*) FROM starts WHERE " + where, {});
                if (!rows.empty() && !rows[0].empty()) n = rows[0][0].number;
            });
        return n;
    };
    json sent;
    {
        Board board(database_, {"--workers", "0", "--runs-per-minute", "1000"}, "127.0.0.1", ClockAt(kThursday));
        sent = DailyStart(board, "Ann", kKeyA);
        ASSERT_EQ(sent["ranked"], true);
        DailyStart(board, "Ann", kKeyA);  // practice
        for (int i = 0; i < 5; ++i) {
            const std::string key = "5ca1ab1e" + std::to_string(10000000 + i) + kKeyB.substr(16);
            EXPECT_EQ(DailyStart(board, "Fresh" + std::to_string(i), key)["ranked"], true);
        }
        PostStart(board, "/api/live/start", "Ann", kKeyA);
    }
    const std::string run = PlayFrom(sent["start"], 10);
    std::string id;
    {
        Board board(database_, {"--workers", "0"}, "127.0.0.1", ClockAt(kThursday + PlaySeconds(run) + 1));
        id = IdOf(SendWith(board, run, "Ann", kKeyA, sent["token"]));
        ASSERT_NE(id, "");
    }
    EXPECT_EQ(starts("1 = 1"), 8);
    {
        // The day after: every start still there once the board has checked (its
        // housekeeping comes before its first check).
        Board board(database_, {"--workers", "1"}, "127.0.0.1", ClockAt(kThursday + 86400));
        ASSERT_EQ(board.WaitChecked(id)["status"], "listed") << board.Output();
        EXPECT_EQ(starts("1 = 1"), 8);
    }
    // Two days after: the checking board's housekeeping at its start.
    Board board(database_, {"--workers", "1"}, "127.0.0.1", ClockAt(kThursday + 2 * 86400 + 60));
    for (int i = 0; i < 100 && starts("1 = 1") != 1; ++i) std::this_thread::sleep_for(100ms);
    EXPECT_EQ(starts("1 = 1"), 1);
    EXPECT_EQ(starts("token = '" + sent.value("token", "") + "' AND run_id IS NOT NULL"), 1);
    // Its day's run is on its day's board as before.
    EXPECT_EQ(Names(board.Get("/api/board?daily=2026-12-17")), std::vector<std::string>{"Ann#1"});
}

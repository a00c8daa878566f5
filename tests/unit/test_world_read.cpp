// The world page's GETs as one sequence, for the desktop's thread and the
// page's fetches alike: which paths are asked for in turn, and how each
// answer (or its failure) ends the read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/world_read.h"
#include "saves/board_identity.h"

namespace {

// Plays whole reads without a network. ReadThrough calls BeginWorldRead once, then alternates
// NextWorldPath, which gives a path and its byte limit, with TakeWorldReply, which takes the
// canned answer, until no path is left. The tests compare the paths asked for and the page left in
// the read. Status 0 stands for a failed connection, with the error text as the body.
struct sReply {
    int status;
    std::string body;
};

const std::string kBoard = R"({"runs":[{"rank":1,"name":"Ada L.","total":50,"level":2,"id":"00000000000000aa"}]})";
// Only this answer has a rank outside its rows, so a page rank of 1 shows that the second reply
// was read.
const std::string kAround = R"({"rank":1,"runs":[{"rank":1,"name":"Ada L.","total":50,"level":2,"id":"00000000000000aa"}]})";
const std::string kRuns = R"({"runs":[{"id":"00000000000000aa","status":"listed","rank":1,"total":50}]})";

// Plays a read through: the paths asked for, and the page it ended with.
std::vector<std::string> ReadThrough(const sWorldAsk& ask, const std::vector<sReply>& replies, sWorldPage& page,
                             std::vector<std::size_t>* limits = nullptr) {
    sWorldRead read;
    BeginWorldRead(read, ask);
    std::vector<std::string> paths;
    std::string path;
    std::size_t limit = 0;
    // The count check keeps the reply index in range. A finished read says false here and must say
    // so again below; one that still wants a path fails there.
    while (NextWorldPath(read, path, limit) && paths.size() < replies.size()) {
        paths.push_back(path);
        if (limits != nullptr) limits->push_back(limit);
        const sReply& r = replies[paths.size() - 1];
        // With status 0 the body goes in as the error too. With a real status the error is empty,
        // and the read has to word its own reason.
        TakeWorldReply(read, r.status, r.body, r.status == 0 ? r.body : std::string());
    }
    EXPECT_FALSE(NextWorldPath(read, path, limit)) << "the read asks for more than the test gave";
    page = read.page;
    return paths;
}

}  // namespace

TEST(WorldRead, EachAnswerInTurnAndTheFirstFailureEndsTheRead) {
    sWorldAsk named;
    named.board = "http://127.0.0.1:8090/";
    named.name = "Ada L.";
    named.period = eWorldPeriod::kWeek;
    const std::vector<std::string> all = {"/api/board?limit=10&period=week", "/api/board?around=Ada%20L.&period=week",
                                          "/api/runs?name=Ada%20L."};
    struct sCase {
        const char* what;
        std::vector<sReply> replies;
        // How many of the paths in all are asked for, from the first: 2 for the 503, as the runs
        // are not fetched after it.
        std::size_t asked;
        bool reached;
        std::string reason;
    };
    const sCase cases[] = {
        {"all three read", {{200, kBoard}, {200, kAround}, {200, kRuns}}, 3, true, ""},
        {"no connection", {{0, "Failed to fetch"}}, 1, false, "Failed to fetch"},
        {"a 503 around the name", {{200, kBoard}, {503, "{}"}}, 2, false, "it answered 503"},
        {"a top that is no board", {{200, "<html>"}}, 1, false, "its answer is not a board"},
        {"runs that are no list", {{200, kBoard}, {200, kAround}, {200, R"({"runs":7})"}}, 3, false,
         "its answer is not a list of runs"},
    };
    for (const sCase& c : cases) {
        sWorldPage page;
        const std::vector<std::string> paths = ReadThrough(named, c.replies, page);
        EXPECT_EQ(paths, std::vector<std::string>(all.begin(), all.begin() + c.asked)) << c.what;
        EXPECT_EQ(page.reached, c.reached) << c.what;
        EXPECT_EQ(page.reason, c.reason) << c.what;
    }
    sWorldPage page;
    ReadThrough(named, {{200, kBoard}, {200, kAround}, {200, kRuns}}, page);
    ASSERT_EQ(page.top.size(), 1u);
    EXPECT_EQ(page.rank, 1);
    ASSERT_EQ(page.latest.size(), 1u);
    EXPECT_EQ(page.latest[0].status, "listed");
    EXPECT_EQ(WorldUrl(named.board, all[0]), "http://127.0.0.1:8090/api/board?limit=10&period=week");
}

TEST(WorldRead, WithoutANameOnlyTheTopIsRead) {
    sWorldAsk ask;
    ask.board = "http://b";
    sWorldPage page;
    // An empty name leaves out both the around and the runs request. The period, left at its
    // default, is sent as "all".
    EXPECT_EQ(ReadThrough(ask, {{200, kBoard}}, page), std::vector<std::string>{"/api/board?limit=10&period=all"});
    EXPECT_TRUE(page.reached);
    EXPECT_EQ(page.top.size(), 1u);
}

TEST(WorldRead, TheDailyPageReadsTheBoardsDayOfToday) {
    sWorldAsk ask;
    ask.board = "http://b";
    ask.name = "Ada";
    ask.period = eWorldPeriod::kDaily;
    sWorldPage page;
    // daily=today takes the place of the period in both board requests. The word is sent and not a
    // date, so the path holds nothing from the player's clock.
    EXPECT_EQ(ReadThrough(ask, {{200, kBoard}, {200, kAround}, {200, kRuns}}, page),
              (std::vector<std::string>{"/api/board?limit=10&daily=today", "/api/board?around=Ada&daily=today",
                                        "/api/runs?name=Ada"}));
    EXPECT_TRUE(page.reached);
}

TEST(WorldRead, AReplayIsOneBoundedGetOfARunId) {
    sWorldAsk ask;
    ask.board = "http://b";
    ask.replayId = "0123456789abcdef";
    sWorldPage page;
    std::vector<std::size_t> limits;
    // A replay id turns the read into this one GET, without board or runs. The body is kept as it
    // came and need not be JSON.
    EXPECT_EQ(ReadThrough(ask, {{200, "replay bytes"}}, page, &limits),
              std::vector<std::string>{"/api/runs/0123456789abcdef/replay"});
    EXPECT_EQ(limits, std::vector<std::size_t>{kBoardReplayLimit});
    EXPECT_TRUE(page.reached);
    EXPECT_EQ(page.replay, "replay bytes");

    // An id that could reach another path is never asked for; a 410 says so.
    for (const char* id : {"../../api/board", "0123456789ABCDEF", "0123456789abcde"}) {
        // None of these is 16 lowercase hex digits: one is a path, one has capitals, one has 15
        // digits. With no replies given, asking for even one path fails the test.
        ask.replayId = id;
        EXPECT_TRUE(ReadThrough(ask, {}, page).empty()) << id;
        EXPECT_FALSE(page.reached) << id;
        EXPECT_EQ(page.reason, "not a run of the board") << id;
    }
    // Back to a valid id, or the read would end before it could take the 410.
    ask.replayId = "0123456789abcdef";
    ReadThrough(ask, {{410, "{}"}}, page);
    EXPECT_EQ(page.reason, "it answered 410");
    // A refusal is said in the board's words, printable and short; a page's read keeps its status.
    struct sCase {
        int status;
        std::string body, reason;
    };
    // Each control character becomes one question mark, so the line break and the escape give
    // "two?lines?[31m". An error that is not a string, or a body that is not JSON, falls back to
    // the status, and 5000 letters are cut to 200.
    const sCase cases[] = {
        {403, R"({"error":"a day's runs are watched, while the day lasts, only by players who have made its ranked attempt"})",
         "a day's runs are watched, while the day lasts, only by players who have made its ranked attempt"},
        {403, R"({"error":"two\nlines\u001b[31m"})", "two?lines?[31m"},
        {403, R"({"error": 12})", "it answered 403"},
        {403, "<html>forbidden</html>", "it answered 403"},
        {403, R"({"error":")" + std::string(5000, 'x') + R"("})", std::string(200, 'x')},
    };
    for (const sCase& c : cases) {
        ReadThrough(ask, {{c.status, c.body}}, page);
        EXPECT_FALSE(page.reached);
        EXPECT_EQ(page.reason.substr(0, 200), c.reason) << c.body.substr(0, 60);
        EXPECT_LE(page.reason.size(), 200u);
    }
    // Without a replay id, the board's error text is passed over and only the status is told.
    sWorldAsk top;
    top.board = "http://b";
    ReadThrough(top, {{403, R"({"error":"no"})"}}, page);
    EXPECT_EQ(page.reason, "it answered 403");
}

// The world view's side of a board: the rows it reads from an answer, and the
// client that asks in the background against a server of the test's own.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/world_client.h"
#include "net/world_rows.h"

// Feeds hand-written answers to ReadWorldBoard and ReadWorldRuns, then drives the background
// client against a local HTTP server. There, AskWorldPage starts a read, WaitForPage polls
// TakeWorldPage for its result, and StopWorldClient comes last, since no page may follow it. The
// server's handler runs on other threads and shares with the test a request log under a mutex and
// an atomic flag that ends its long answers.
TEST(WorldRows, TheViewReadsOnlyWhatABoardAnswers) {
    const std::string row = R"({"rank":3,"name":"Ann L.","total":4200,"level":4,"id":"0123456789abcdef"})";
    const struct {
        const char* what;
        std::string body;
        // True when the body has a runs list, even if its rows are all dropped: the name with a
        // tag gives true and 0 rows.
        bool ok;
        std::size_t rows;
        int rank;
    } boards[] = {
        {"a page", R"({"runs":[)" + row + "," + row + "]}", true, 2, 0},
        {"around, ranked", R"({"runs":[)" + row + R"(],"rank":3})", true, 1, 3},
        {"around, no run", R"({"runs":[],"rank":null})", true, 0, 0},
        {"more rows than shown", R"({"runs":[)" + row + "," + row + "," + row + "]}", true, 2, 0},
        {"a name outside the rule", R"({"runs":[{"rank":1,"name":"<b>x</b>","total":1}]})", true, 0, 0},
        {"a name too long", R"({"runs":[{"rank":1,"name":")" + std::string(25, 'a') + R"(","total":1}]})", true, 0, 0},
        {"a name with a bell", R"({"runs":[{"rank":1,"name":"Ann\u0007","total":1}]})", true, 0, 0},
        {"a name of two scripts", R"({"runs":[{"rank":1,"name":"\u0410lice","total":1}]})", true, 0, 0},
        {"rows of the wrong kind", R"({"runs":[1,"a",null,[]]})", true, 0, 0},
        {"no runs", R"({"error":"not found"})", false, 0, 0},
        {"not JSON", "<html>board</html>", false, 0, 0},
        {"runs not a list", R"({"runs":{"a":1}})", false, 0, 0},
    };
    for (const auto& c : boards) {
        SCOPED_TRACE(c.what);
        // Seven old rows and a rank of -1 go in, so outputs left untouched show up: a failed read
        // must also bring both back to 0. The limit of 2 cuts the three-row answer to two.
        std::vector<sWorldRow> rows(7);
        int rank = -1;
        EXPECT_EQ(ReadWorldBoard(c.body, rows, rank, 2), c.ok);
        EXPECT_EQ(rows.size(), c.rows);
        EXPECT_EQ(rank, c.rank);
    }
    std::vector<sWorldRow> rows;
    int rank = 0;
    ASSERT_TRUE(ReadWorldBoard(R"({"runs":[)" + row + "]}", rows, rank, 10));
    EXPECT_EQ(rows[0].name, "Ann L.");
    EXPECT_EQ(rows[0].rank, 3);
    EXPECT_EQ(rows[0].total, 4200);
    EXPECT_EQ(rows[0].level, 4);
    EXPECT_EQ(rows[0].id, "0123456789abcdef");
    // A name beyond ASCII is shown whole, never with its accented letters cut out.
    ASSERT_TRUE(ReadWorldBoard(R"({"runs":[{"rank":1,"name":"Jos\u00e9 Zo\u00eb","total":1}]})", rows, rank, 10));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "José Zoë");

    std::vector<sWorldRun> runs;
    // Four runs go in and three come out, though the limit is 10: the status "lost" is not
    // accepted, so d is dropped. A control character is only cut from a reason, whereas in a board
    // name it costs the whole row.
    ASSERT_TRUE(ReadWorldRuns(R"({"runs":[{"id":"a","status":"refused","reason":"replay diverged\u0007 at frame 9"},)"
                              R"({"id":"b","status":"listed","rank":2,"total":50},{"id":"c","status":"pending"},)"
                              R"({"id":"d","status":"lost"}]})",
                              runs, 10));
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].reason, "replay diverged at frame 9") << "no control characters";
    EXPECT_EQ(runs[1].rank, 2);
    EXPECT_EQ(runs[1].total, 50);
    EXPECT_EQ(runs[2].status, "pending");
    EXPECT_FALSE(ReadWorldRuns("[]", runs, 10));
    EXPECT_TRUE(runs.empty());
}

namespace {

// Polls 400 times, 50 ms apart, so for about 20 seconds. A timeout is recorded as a failure but
// does not end the calling test.
sWorldPage WaitForPage() {
    sWorldPage page;
    for (int i = 0; i < 400; ++i) {
        if (TakeWorldPage(page)) return page;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "no page";
    return page;
}

}  // namespace

TEST(WorldClient, ReadsInTheBackgroundAndBoundsWhatComes) {
    httplib::Server server;
    std::atomic<bool> closing{false};
    std::mutex m;
    std::vector<std::string> asked;
    // The first path part picks the behaviour. The pattern must match the whole path, so a slash
    // doubled after the base would get a 404.
    server.Get(R"(/(\w+)/api/(board|runs))", [&](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard<std::mutex> hold(m);
            // Values arrive decoded, so the name is logged with its space. Other parameters stay
            // out of the log.
            asked.push_back(req.path + "?" + (req.has_param("around") ? "around=" + req.get_param_value("around") + "&" : "") +
                            "period=" + req.get_param_value("period"));
        }
        const std::string kind = req.matches[1];
        if (kind == "endless") {
            res.set_chunked_content_provider("application/json", [&](size_t offset, httplib::DataSink& sink) {
                if (closing || offset > (256u << 20)) return false;
                // One chunk is 65536 bytes, exactly the limit named in the client's reason below,
                // so the second chunk is the first to pass it.
                static const std::string chunk(64 * 1024, ' ');
                return sink.write(chunk.data(), chunk.size());
            });
            return;
        }
        // Up to 300 naps of 20 ms make 6 seconds, well beyond the 2 that StopWorldClient is given
        // below, yet closing ends the wait within one nap.
        if (kind == "slow")
            for (int i = 0; i < 300 && !closing; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Board and runs requests get this same body. Its row has no status, so it counts as a
        // board row but not as a run.
        res.set_content(R"({"runs":[{"rank":1,"name":"Ann","total":9,"id":"0123456789abcdef"}],"rank":1})",
                        "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    sWorldAsk ask;
    ask.board = base + "/ok/";
    ask.name = "Ann L.";
    ask.period = eWorldPeriod::kWeek;
    ask.serial = 1;
    AskWorldPage(ask);
    sWorldPage page = WaitForPage();
    EXPECT_TRUE(page.reached) << page.reason;
    EXPECT_EQ(page.ask.serial, 1u);
    EXPECT_EQ(page.top.size(), 1u);
    EXPECT_EQ(page.rank, 1);
    EXPECT_EQ(page.latest.size(), 0u) << "board rows are no runs";
    {
        std::lock_guard<std::mutex> hold(m);
        ASSERT_EQ(asked.size(), 3u);
        EXPECT_EQ(asked[0], "/ok/api/board?period=week");
        EXPECT_EQ(asked[1], "/ok/api/board?around=Ann L.&period=week");
    }
    // An answer without end is cut at the limit: not reached, with why.
    ask.board = base + "/endless";
    ask.serial = 2;
    AskWorldPage(ask);
    page = WaitForPage();
    EXPECT_FALSE(page.reached);
    EXPECT_NE(page.reason.find("over 65536 bytes"), std::string::npos) << page.reason;
    // Nobody there.
    ask.board = "http://127.0.0.1:1";
    ask.serial = 3;
    AskWorldPage(ask);
    page = WaitForPage();
    EXPECT_FALSE(page.reached);
    EXPECT_FALSE(page.reason.empty());
    // Stopped in the middle of a slow answer: at once, and nothing comes after.
    ask.board = base + "/slow";
    ask.serial = 4;
    AskWorldPage(ask);
    // Gives the request time to reach the slow handler, so that the stop falls within its answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    StopWorldClient();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(TakeWorldPage(page));
    // Set before the join, because the server's thread ends only when its running handlers return,
    // and the slow one would sleep on. The join keeps handlers from outliving the locals they
    // refer to.
    closing = true;
    server.stop();
    thread.join();
}

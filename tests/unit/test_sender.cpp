// Sending finished games to a world board: the board's answers, and the
// sender against a small HTTP server of the test's own that can be slow,
// refusing, redirecting or endless.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/board_answer.h"
#include "net/board_client.h"
#include "net/board_key.h"
#include "net/sender.h"
#include "saves/outbox.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;

// Covers both halves of sending a run: ReadBoardAnswer, which sorts an HTTP status and body into
// sent, refused or waiting, and the sender, which works through the queue on disk. Runs go in
// through QueueRun, SendQueue starts and stops the sender once, and the tests then read its log
// lines and what is left in the queue. TestBoard answers on loopback, and the path prefix in the
// board's address picks how it behaves. Success needs a usable id as well as a good status, so a
// run whose answer lacks one stays queued.
TEST(BoardAnswer, WhatEachAnswerMeans) {
    struct Case {
        long status;
        std::string body;
        long retryAfter;
        sBoardAnswer::Kind kind;
        // nullptr where only the length limit is checked.
        const char* idOrReason;
    };
    const Case cases[] = {
        {202, R"({"id": "r-17", "status": "pending"})", 0, sBoardAnswer::kSent, "r-17"},
        {200, R"({"id": "r-17", "status": "listed"})", 0, sBoardAnswer::kSent, "r-17"},
        {202, "not json", 0, sBoardAnswer::kWaits, "HTTP 202 without a run id"},
        {202, R"({"id": 17})", 0, sBoardAnswer::kWaits, "HTTP 202 without a run id"},
        {202, R"({"id": ""})", 0, sBoardAnswer::kWaits, "HTTP 202 without a run id"},
        {409, R"({"error": "name held by another key"})", 0, sBoardAnswer::kRefused, "name held by another key"},
        {400, R"({"error": "bad name"})", 0, sBoardAnswer::kRefused, "bad name"},
        {413, "", 0, sBoardAnswer::kRefused, "HTTP 413"},
        {404, "<html>", 0, sBoardAnswer::kRefused, "HTTP 404"},
        {429, R"({"error": "slow down"})", 12, sBoardAnswer::kWaits, "HTTP 429: slow down"},
        {408, "", 0, sBoardAnswer::kWaits, "HTTP 408"},
        {500, R"({"error": "disk full"})", 0, sBoardAnswer::kWaits, "HTTP 500: disk full"},
        {302, "", 0, sBoardAnswer::kWaits, "HTTP 302"},
        // What reaches the console is printable and short.
        {409, "{\"error\": \"a\\u001b[2Jb\\nc\"}", 0, sBoardAnswer::kRefused, "a?[2Jb?c"},
        {409, R"({"error": ")" + std::string(5000, 'e') + R"("})", 0, sBoardAnswer::kRefused, nullptr},
        {429, R"({"error": ")" + std::string(199, 'e') + R"("})", 0, sBoardAnswer::kWaits, nullptr},
        {503, R"({"error": ")" + std::string(5000, 'e') + R"("})", 0, sBoardAnswer::kWaits, nullptr},
    };
    for (const Case& c : cases) {
        const sBoardAnswer answer = ReadBoardAnswer(c.status, c.body, c.retryAfter);
        EXPECT_EQ(answer.kind, c.kind) << c.status << " " << c.body.substr(0, 40);
        const std::string said = answer.kind == sBoardAnswer::kSent ? answer.id : answer.reason;
        if (c.idOrReason != nullptr) {
            EXPECT_EQ(said, c.idOrReason) << c.body.substr(0, 40);
        }
        // The limit covers the text put in front as well: for the 429 with 199 letters, "HTTP 429:
        // " adds ten characters, so cutting only the board's part would give 209.
        EXPECT_LE(said.size(), 200u);
    }
    EXPECT_EQ(ReadBoardAnswer(429, "", 12).retryAfterS, 12);
    // Without a wait named by the board there must still be one, or the next try could follow at
    // once.
    EXPECT_GT(ReadBoardAnswer(429, "", 0).retryAfterS, 0);
    EXPECT_EQ(BoardRunsUrl("http://h:1/"), "http://h:1/api/runs");
    EXPECT_EQ(BoardRunsUrl("https://h/b"), "https://h/b/api/runs");
}

namespace {

// A board of the test's own on loopback: each path prefix behaves its way.
class TestBoard {
public:
    // Handlers are registered first, then the port is bound, then the thread starts listening.
    // Binding before the thread starts means port_ is known by the time Url() is called.
    TestBoard() {
        server_.Post("/ok/api/runs", [this](const httplib::Request& req, httplib::Response& res) {
            {
                // Handlers run on the server's own threads, while the test reads these lists from
                // its own.
                std::lock_guard<std::mutex> hold(mutex_);
                names_.push_back(req.get_header_value("X-Glowchain-Name"));
                keys_.push_back(req.get_header_value("X-Glowchain-Key"));
                bodies_.push_back(req.body);
                types_.push_back(req.get_header_value("Content-Type"));
            }
            res.status = 202;
            res.set_content(R"({"id": "run-)" + std::to_string(bodies_.size()) + R"(", "status": "pending"})",
                            "application/json");
        });
        server_.Post("/taken/api/runs", [](const httplib::Request&, httplib::Response& res) {
            res.status = 409;
            res.set_content(R"({"error": "name held by another key"})", "application/json");
        });
        server_.Post("/busy/api/runs", [](const httplib::Request&, httplib::Response& res) {
            res.status = 429;
            res.set_header("Retry-After", "120");
            res.set_content(R"({"error": "too many runs"})", "application/json");
        });
        server_.Post("/loop/api/runs", [this](const httplib::Request&, httplib::Response& res) {
            ++requests_;
            // 307 tells a client to repeat the POST at the new address, here the same one, so a
            // client that followed it would keep raising requests_.
            res.set_redirect("/loop/api/runs", 307);
        });
        server_.Post("/slow/api/runs", [this](const httplib::Request&, httplib::Response& res) {
            // Up to 30 s, slept in steps of 100 ms so that the destructor does not have to sit out
            // the whole wait.
            for (int i = 0; i < 300 && !closing_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            res.status = 202;
            res.set_content(R"({"id": "late"})", "application/json");
        });
        // An answer that never ends (up to 256 MiB, so the test's own thread ends too).
        server_.Post("/endless/api/runs", [this](const httplib::Request&, httplib::Response& res) {
            res.status = 202;
            res.set_chunked_content_provider("application/json", [this](size_t offset, httplib::DataSink& sink) {
                // Returning false breaks the answer off, either when the board closes or when the
                // size cap is passed.
                if (closing_ || offset > (256u << 20)) return false;
                static const std::string chunk(64 * 1024, ' ');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        server_.set_read_timeout(5, 0);
        // The system picks a free port, so test runs side by side do not collide.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TestBoard() {
        // Has to be set before the join: the server finishes its running handlers before its
        // thread ends, and the slow and endless ones look at this flag to stop early.
        closing_ = true;
        server_.stop();
        thread_.join();
    }
    std::string Url(const char* kind) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + kind; }

    // Held by the handler while it adds to the four lists, and by a test while it compares them.
    std::mutex mutex_;
    std::vector<std::string> names_, keys_, bodies_, types_;
    // Counts requests to the loop path only.
    std::atomic<int> requests_{0};

private:
    httplib::Server server_;
    std::thread thread_;
    std::atomic<bool> closing_{false};
    int port_ = 0;
};

// Sends the queue of data to board and waits until the sender is idle (or grace ends).
std::string SendQueue(const std::string& board, const std::string& data, int graceMs = 20000) {
    std::ostringstream log;
    StartBoardSender(board, data, std::string(64, 'c'), log);
    // Must come before log is read and goes out of scope, because the sender writes to it while it
    // runs. The grace is an upper limit; an emptied queue ends the wait sooner.
    StopBoardSender(graceMs);
    return log.str();
}

}  // namespace

TEST(BoardSender, SendsEveryWaitingRunWithNameKeyAndBytes) {
    TestBoard board;
    const std::string data = TempDir() + "/glowchain";
    std::ostringstream log;
    // The explicit length of 12 keeps the zero byte and what follows it; without it the string
    // would end after "first". The second run is 307200 bytes, so a large body is covered too.
    const std::string first("first\0replay", 12), second(300 * 1024, '\x7f');
    ASSERT_TRUE(QueueRun(data, "20261214100000-1", "Ada", first, log));
    ASSERT_TRUE(QueueRun(data, "20261214100001-1", "Ada L.", second, log));
    const std::string lines = SendQueue(board.Url("ok"), data);
    // The whole log is compared, so the order counts: the run with the earlier id goes first, and
    // nothing else may be printed.
    EXPECT_EQ(lines, "board: sent run-1 to " + board.Url("ok") + "\nboard: sent run-2 to " + board.Url("ok") + "\n");
    EXPECT_TRUE(WaitingRuns(data).empty());
    std::lock_guard<std::mutex> hold(board.mutex_);
    EXPECT_EQ(board.names_, (std::vector<std::string>{"Ada", "Ada L."}));
    // The board's own key, derived from the secret: never the secret itself.
    const std::string boardKey = BoardKeyFor(std::string(64, 'c'), board.Url("ok"));
    EXPECT_EQ(board.keys_, (std::vector<std::string>{boardKey, boardKey}));
    EXPECT_EQ(board.bodies_, (std::vector<std::string>{first, second}));
    EXPECT_EQ(board.types_[0], "application/octet-stream");
}

// A run the board refuses leaves the queue with its reason; one it cannot take
// now, or that never comes, stays for the next try. Nothing follows a redirect.
TEST(BoardSender, RefusedRunsLeaveUnreachedOnesWait) {
    TestBoard board;
    struct Case {
        std::string url;
        const char* line;
        // Whether both runs are still queued afterwards. A refusal concerns one run, so the sender
        // goes on to the next; a board that was not reached ends the round.
        bool stays;
    };
    const Case cases[] = {
        {board.Url("taken"), "refused run 20261214100000-1 (name held by another key); it leaves the queue", false},
        {board.Url("busy"), "not reached (HTTP 429: too many runs), the run waits", true},
        {board.Url("loop"), "not reached (HTTP 307), the run waits", true},
        {board.Url("endless"), "not reached (its answer is over 16384 bytes), the run waits", true},
        {"http://127.0.0.1:1", "not reached (the board refused the connection), the run waits", true},
    };
    for (const Case& c : cases) {
        // Each case gets a queue of its own, since runs left waiting by one would be sent to the
        // next board.
        const std::string data = TempDir() + "/glowchain";
        std::ostringstream log;
        ASSERT_TRUE(QueueRun(data, "20261214100000-1", "Ada", "replay", log));
        ASSERT_TRUE(QueueRun(data, "20261214100001-1", "Ada", "replay 2", log));
        const std::string lines = SendQueue(c.url, data);
        EXPECT_NE(lines.find("board: " + c.url + " "), std::string::npos) << lines;
        EXPECT_NE(lines.find(c.line), std::string::npos) << lines;
        if (c.stays) {
            // One line a try: the second run is not tried against a board that was not reached.
            EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
            EXPECT_EQ(WaitingRuns(data).size(), 2u) << c.url;
        } else {
            EXPECT_EQ(WaitingRuns(data).size(), 0u) << c.url;
            // Two files for each of the two refused runs.
            EXPECT_EQ(FolderNames(data + "/outbox/refused").size(), 4u) << c.url;
        }
    }
    // A single request over the whole test shows both that the redirect was not followed and that
    // the second run was not tried after the first had failed.
    EXPECT_EQ(board.requests_, 1);
}

TEST(BoardSender, ADamagedRunIsMovedOutOnceAndTheRestGoOn) {
    TestBoard board;
    const std::string data = TempDir() + "/glowchain";
    std::ostringstream log;
    // Cut off inside the name line, as a half-written file would be.
    WriteFile(data + "/outbox/20261214090000-1", "glowchain run 1\nname ");
    fs::create_directories(data + "/outbox/20261214090000-2");  // a folder in a run's place
    // Its id sorts after the two broken entries, so the sender has to get past both of them to
    // reach it.
    ASSERT_TRUE(QueueRun(data, "20261214100000-1", "Ada", "replay", log));
    const std::string lines = SendQueue(board.Url("ok"), data);
    EXPECT_NE(lines.find("board: queued run 20261214090000-1 is damaged; moved out of the queue"), std::string::npos)
        << lines;
    EXPECT_NE(lines.find("board: queued run 20261214090000-2 is damaged"), std::string::npos) << lines;
    EXPECT_NE(lines.find("board: sent run-1 to "), std::string::npos) << lines;
    EXPECT_TRUE(WaitingRuns(data).empty());
    // A second pass over the same folder says nothing: the damaged entries have left the queue and
    // are not reported again.
    EXPECT_EQ(SendQueue(board.Url("ok"), data), "");
}

// Quitting never waits for a board that does not answer: the send ends and the
// run stays queued. Repeated, since it races with the send under way.
TEST(BoardSender, StoppingDuringASlowSendIsPromptAndKeepsTheRun) {
    TestBoard board;
    for (int round = 0; round < 5; ++round) {
        const std::string data = TempDir() + "/glowchain";
        std::ostringstream log;
        ASSERT_TRUE(QueueRun(data, "20261214100000-1", "Ada", "replay", log));
        StartBoardSender(board.Url("slow"), data, std::string(64, 'c'), log);
        // Waits of 0, 50, 100, 150 and 200 ms let the stop land at different points, from before
        // the request has gone out to well into the wait for an answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(50 * round));
        const auto before = std::chrono::steady_clock::now();
        // The slow board cannot answer within 300 ms, so the grace runs out and the send has to be
        // broken off.
        StopBoardSender(300);
        const auto took = std::chrono::steady_clock::now() - before;
        // The board holds the answer for 30 s; the stop comes well before that.
        EXPECT_LT(took, std::chrono::seconds(3)) << round;
        EXPECT_FALSE(BoardSenderRunning());
        EXPECT_EQ(WaitingRuns(data).size(), 1u) << round;
        // One exact line is expected wherever the stop landed, so a send cut off early reads the
        // same as one cut off late.
        EXPECT_EQ(log.str(), "board: " + board.Url("slow") + " not reached (the game ended first), the run waits\n")
            << round;
    }
}

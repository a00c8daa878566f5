// Sending finished games to a world board: the player's choice on the command
// line and in the settings, the queue and the key among the player's files,
// the board's answers, and the sender against a small HTTP server of the
// test's own that can be slow, refusing, redirecting or endless.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "app/launch.h"
#include "net/board_answer.h"
#include "net/board_client.h"
#include "net/board_key.h"
#include "net/sender.h"
#include "net/world_client.h"
#include "net/world_rows.h"
#include "saves/identity_code.h"
#include "saves/outbox.h"
#include "saves/settings.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace {

// A folder that does not exist gives an empty list: the error goes into ec and the loop has
// nothing to walk. The names are sorted because a directory is read in no fixed order, so callers
// can compare against a written list.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(BoardChoice, NamesAddressesAndKeysAreCheckedAsTheBoardDoes) {
    // The last name is 24 letters long, the longest accepted here; the list of bad names below
    // starts its length check one letter further, at 25.
    for (const char* good : {"a", "Ada Lovelace", "x-y_z.1", "abcdefghijklmnopqrstuvwx"})
        EXPECT_TRUE(ValidBoardName(good)) << good;
    // "é" fails although it is a letter, since it is not ASCII; the tab and the line break fail
    // because a name is one line in the files and in a request header.
    for (const char* bad : {"", "abcdefghijklmnopqrstuvwxy", "a/b", "tab\there", "new\nline", "é", "a;b", "<b>"})
        EXPECT_FALSE(ValidBoardName(bad)) << bad;
    for (const char* good : {"http://127.0.0.1:8090", "https://board.example.org/", "http://[::1]:80/glow"})
        EXPECT_TRUE(ValidBoardUrl(good)) << good;
    // "off" is no address: only the command line gives that word a meaning. The upper case scheme
    // is refused here, although BoardOrigin reads one. The address with a line break in it would
    // otherwise carry a second header line into a request.
    for (const char* bad : {"", "off", "ftp://x", "file:///etc/passwd", "http://", "http:///x", "http://a b",
                            "http://x/#f", "http://x/?q=1", "http://user@evil/", "http://x\r\nHost: y",
                            "gopher://x", "HTTP://x"})
        EXPECT_FALSE(ValidBoardUrl(bad)) << bad;
    EXPECT_FALSE(ValidBoardUrl("http://x/" + std::string(kBoardUrlMax, 'a')));
    EXPECT_TRUE(ValidBoardKey(std::string(64, 'a')));
    EXPECT_FALSE(ValidBoardKey(std::string(31, 'a')));
    EXPECT_FALSE(ValidBoardKey(std::string(129, 'a')));
    // The length is right at 64, so only the "g", which is no hex digit, can be what refuses it.
    EXPECT_FALSE(ValidBoardKey(std::string(63, 'a') + "g"));
}

TEST(BoardChoice, CommandLineSetsBoardAndNameOrRefuses) {
    // One command line and what must come of it. The two given flags are kept apart from the texts
    // because "--board off" yields an empty board that was still chosen: boardGiven is true and
    // board is "", which differs from not naming a board at all.
    struct Case {
        std::vector<const char*> args;
        int status;
        bool boardGiven, nameGiven;
        const char* board;
        const char* name;
    };
    const Case cases[] = {
        {{}, 0, false, false, "", ""},
        {{"--board", "http://127.0.0.1:8090"}, 0, true, false, "http://127.0.0.1:8090", ""},
        {{"--board", "off"}, 0, true, false, "", ""},
        {{"--name", "Ada", "--board", "https://b.example"}, 0, true, true, "https://b.example", "Ada"},
        {{"--name", "two words"}, 0, false, true, "", "two words"},
        {{"--board"}, 2, false, false, "", ""},
        {{"--name"}, 2, false, false, "", ""},
        {{"--board", "ftp://x"}, 2, false, false, "", ""},
        {{"--name", "../../etc"}, 2, false, false, "", ""},
        {{"--name", "a-name-that-is-far-too-long"}, 2, false, false, "", ""},
    };
    for (const Case& c : cases) {
        // The first argument is the program's own name, as main receives it. No null pointer ends
        // this array, so the reader has to go by the count it is passed.
        std::vector<const char*> argv = {"glowchain"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        sBoardChoice choice;
        std::ostringstream err;
        // back() on an empty vector is undefined, so the case without arguments gets a label of
        // its own.
        const std::string shown = c.args.empty() ? "(none)" : std::string(c.args.back());
        EXPECT_EQ(ReadBoardArguments(static_cast<int>(argv.size()), argv.data(), choice, err), c.status) << shown;
        // Something is written to err exactly when the arguments are refused: silence goes with
        // status 0, a message with status 2.
        EXPECT_EQ(err.str().empty(), c.status == 0) << err.str();
        // After a refusal the content of choice is not specified by this test, so the checks below
        // apply to accepted lines only.
        if (c.status != 0) continue;
        EXPECT_EQ(choice.boardGiven, c.boardGiven) << shown;
        EXPECT_EQ(choice.nameGiven, c.nameGiven) << shown;
        EXPECT_EQ(choice.board, c.board) << shown;
        EXPECT_EQ(choice.name, c.name) << shown;
    }
}

TEST(BoardChoice, KeptInTheSettingsBesideTheVolume) {
    sSettings s;
    s.volume = 7;
    s.board = "http://127.0.0.1:8090";
    s.name = "Ada L.";
    // The second argument holds lines this program does not know. They are written after the known
    // ones and come back through the third argument of ParseSettings, so a setting such as "gamma
    // 2" survives being read and saved.
    const std::string text = FormatSettings(s, {"gamma 2"});
    EXPECT_EQ(text, "glowchain settings 1\nvolume 7\nmuted no\nboard http://127.0.0.1:8090\nname Ada L.\ngamma 2\n");
    sSettings back;
    std::vector<std::string> others;
    ASSERT_EQ(ParseSettings(text, back, &others), PlayerFileRead::kOk);
    EXPECT_EQ(back.board, s.board);
    EXPECT_EQ(back.name, s.name);
    EXPECT_EQ(others, std::vector<std::string>{"gamma 2"});
    // Turned off, the board's line goes; the name stays for the next board.
    s.board.clear();
    EXPECT_EQ(FormatSettings(s), "glowchain settings 1\nvolume 7\nmuted no\nname Ada L.\n");
    // One bad line makes the whole text damaged. An empty value counts as bad too: a board that is
    // turned off has no line at all, so "board " with nothing behind it is not read as off.
    for (const char* bad : {"glowchain settings 1\nboard file:///etc/passwd\n", "glowchain settings 1\nboard \n",
                            "glowchain settings 1\nname \n", "glowchain settings 1\nname a/b\n"}) {
        sSettings keep;
        EXPECT_EQ(ParseSettings(bad, keep), PlayerFileRead::kDamaged) << bad;
        EXPECT_EQ(keep.board, "") << bad;
    }
}

TEST(BoardQueue, RunsAreQueuedReadAndLeaveOnlyWhenTakenOrRefused) {
    const std::string data = TempDir() + "/data/glowchain";
    std::ostringstream log;
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    // The literal has 20 bytes and the count of 21 takes in its closing zero as well, so the
    // replay also ends in a zero byte that must survive the queue.
    const std::string replay("GLOWREPLAY\0\x01\xff\nbinary", 21);
    // The later id is queued first on purpose: WaitingRuns must list by id, 20261214135700-7
    // before 20261214135750-42, whatever the order of queueing.
    ASSERT_TRUE(QueueRun(data, "20261214135750-42", "Ada", replay, log)) << log.str();
    ASSERT_TRUE(QueueRun(data, "20261214135700-7", "Bob", "x", log)) << log.str();
    // Refused before anything is written: what the board would not take, or a name that is a path.
    EXPECT_FALSE(QueueRun(data, "../escape", "Ada", replay, log));
    EXPECT_FALSE(QueueRun(data, "1-1", "a/b", replay, log));
    EXPECT_FALSE(QueueRun(data, "1-2", "Ada", "", log));
    // One byte over the limit is enough to refuse the replay, and this is the refusal whose
    // message is checked below.
    EXPECT_FALSE(QueueRun(data, "1-3", "Ada", std::string(kBoardReplayLimit + 1, 'r'), log));
    EXPECT_NE(log.str().find("more than a board takes"), std::string::npos) << log.str();
    // A half-written run of a game killed while queueing is swept, never sent.
    WriteFile(data + "/outbox/20261214135750-42.new-999", "glowchain ru");
    // This call does the sweeping as well as the listing, so it has to come before the look at the
    // folder itself, which shows that the .new-999 file is gone from the disk and not merely left
    // out of the list.
    EXPECT_EQ(WaitingRuns(data), (std::vector<std::string>{"20261214135700-7", "20261214135750-42"}));
    EXPECT_EQ(Names(data + "/outbox"), (std::vector<std::string>{"20261214135700-7", "20261214135750-42"}));
    struct stat st{};
    ASSERT_EQ(::stat((data + "/outbox/20261214135750-42").c_str(), &st), 0);
    // The mask drops the file type bits that stat also reports. What is left must be read and
    // write for the owner and nothing for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::string name, back;
    ASSERT_EQ(ReadWaitingRun(data, "20261214135750-42", name, back), PlayerFileRead::kOk);
    EXPECT_EQ(name, "Ada");
    EXPECT_EQ(back, replay);
    // The two ways out of the queue: a run that was taken is removed, while a refused one is moved
    // to outbox/refused with a .reason file beside it.
    RemoveWaitingRun(data, "20261214135750-42");
    RefuseWaitingRun(data, "20261214135700-7", "name held by another key");
    // The refused folder lies inside the outbox, and it must not be counted as a waiting run.
    EXPECT_TRUE(WaitingRuns(data).empty());
    EXPECT_EQ(ReadWholeFile(data + "/outbox/refused/20261214135700-7.reason"), "name held by another key\n");
    // The refused entry keeps the very bytes it was queued with, name line included, so it can
    // still be read as a run.
    EXPECT_EQ(ReadWholeFile(data + "/outbox/refused/20261214135700-7"), FormatRunEntry("Bob", "x"));
}

TEST(BoardQueue, DamagedEntriesAreTellable) {
    struct Case {
        std::string bytes;
        PlayerFileRead read;
    };
    // An entry is a version line, a name line and then the replay, which must not be empty. Each
    // damaged case breaks one of these or the size limit. A higher version number gives kNewer
    // instead, so that an entry of a later format is told apart from a broken one.
    const Case cases[] = {
        {FormatRunEntry("Ada", "r"), PlayerFileRead::kOk},
        {"", PlayerFileRead::kDamaged},
        {"glowchain run 1", PlayerFileRead::kDamaged},
        {"glowchain run 1\nname Ada", PlayerFileRead::kDamaged},
        {"glowchain run 1\nname Ada\n", PlayerFileRead::kDamaged},
        {"glowchain run 1\nnom Ada\nr", PlayerFileRead::kDamaged},
        {"glowchain run 1\nname a/b\nr", PlayerFileRead::kDamaged},
        {"glowchain scores 1\nname Ada\nr", PlayerFileRead::kDamaged},
        {"glowchain run 2\nname Ada\nr", PlayerFileRead::kNewer},
        {FormatRunEntry("Ada", std::string(kBoardReplayLimit + 1, 'r')), PlayerFileRead::kDamaged},
    };
    for (const Case& c : cases) {
        // The outputs start with a known word so that the check below can show that a failed read
        // leaves the name as it was.
        std::string name = "kept", replay = "kept";
        // Only the first 40 bytes go into the failure message, since one entry is larger than
        // kBoardReplayLimit.
        EXPECT_EQ(ParseRunEntry(c.bytes, name, replay), c.read) << c.bytes.substr(0, 40);
        if (c.read != PlayerFileRead::kOk) {
            EXPECT_EQ(name, "kept");
        }
    }
}

TEST(BoardKey, MadeOnceFromTheRandomSourceAndReadableByThePlayerOnly) {
    const std::string data = TempDir() + "/data/glowchain";
    std::ostringstream log;
    std::string key, again;
    ASSERT_TRUE(LoadOrMakeBoardKey(data, key, log)) << log.str();
    EXPECT_EQ(key.size(), 64u);
    EXPECT_TRUE(ValidBoardKey(key));
    // The first call made the key and wrote it; this one must find the file and return the same
    // key, or a board would see a different player after each start.
    ASSERT_TRUE(LoadOrMakeBoardKey(data, again, log));
    EXPECT_EQ(again, key);
    const std::string path = data + "/" + kKeyFileName;
    EXPECT_EQ(ReadWholeFile(path), "glowchain key 1\n" + key + "\n");
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Another player folder has another key.
    std::string other;
    ASSERT_TRUE(LoadOrMakeBoardKey(TempDir() + "/glowchain", other, log));
    EXPECT_NE(other, key);
    // A damaged key is moved aside, never written over; a newer one is left and nothing is sent.
    WriteFile(path, "glowchain key 1\nnot hex\n");
    // Damage does not make the call fail: the old file is renamed with a .damaged- suffix, a fresh
    // key is made in its place and the log says where the old one went.
    ASSERT_TRUE(LoadOrMakeBoardKey(data, again, log));
    EXPECT_NE(again, key);
    EXPECT_NE(log.str().find("was damaged or unreadable; moved to " + path + ".damaged-"), std::string::npos)
        << log.str();
    WriteFile(path, "glowchain key 2\nwhatever\n");
    // Here the call does fail, unlike for a damaged file, and the bytes on disk stay as they are:
    // a key in a newer format may still be good for a newer program.
    EXPECT_FALSE(LoadOrMakeBoardKey(data, again, log));
    EXPECT_EQ(ReadWholeFile(path), "glowchain key 2\nwhatever\n");
}

TEST(BoardAnswer, WhatEachAnswerMeans) {
    // An answer of a board and its meaning. idOrReason is compared with the id when the run was
    // sent and with the reason otherwise; nullptr leaves the text unchecked, so that only its
    // length counts.
    struct Case {
        long status;
        std::string body;
        long retryAfter;
        sBoardAnswer::Kind kind;
        const char* idOrReason;
    };
    // Success needs a non-empty string as id, otherwise the run waits. Of the 4xx answers, 408 and
    // 429 wait and the others here refuse for good; 5xx and redirects wait. A refusal with an
    // error text gives that text alone, while a waiting reason starts with the status, as in "HTTP
    // 429: slow down".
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
        // Control characters in the board's text come out as "?" here: the escape and the line
        // break in the 409 case turn into "a?[2Jb?c".
        const std::string said = answer.kind == sBoardAnswer::kSent ? answer.id : answer.reason;
        if (c.idOrReason != nullptr) {
            EXPECT_EQ(said, c.idOrReason) << c.body.substr(0, 40);
        }
        // The limit holds for the finished text, status included. With 199 letters after a 429,
        // the prefix "HTTP 429: " adds 10 and makes 209, so cutting the board's text alone to 200
        // would not be enough.
        EXPECT_LE(said.size(), 200u);
    }
    EXPECT_EQ(ReadBoardAnswer(429, "", 12).retryAfterS, 12);
    // Without a Retry-After the wait must still be above zero, or the sender could try again
    // without a pause.
    EXPECT_GT(ReadBoardAnswer(429, "", 0).retryAfterS, 0);
    // A slash at the end of the address is not doubled, and a path of the board's own, such as /b,
    // is kept in front of /api/runs.
    EXPECT_EQ(BoardRunsUrl("http://h:1/"), "http://h:1/api/runs");
    EXPECT_EQ(BoardRunsUrl("https://h/b"), "https://h/b/api/runs");
}

namespace {

// A board of the test's own on loopback: each path prefix behaves its way.
class TestBoard {
public:
    TestBoard() {
        server_.Post("/ok/api/runs", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> hold(mutex_);
                names_.push_back(req.get_header_value("X-Glowchain-Name"));
                keys_.push_back(req.get_header_value("X-Glowchain-Key"));
                bodies_.push_back(req.body);
                types_.push_back(req.get_header_value("Content-Type"));
            }
            res.status = 202;
            // The id counts the bodies received so far, so the first run sent to a fresh board
            // gets run-1 and the next one run-2. The tests rely on this to see what arrived and in
            // which order.
            res.set_content(R"({"id": "run-)" + std::to_string(bodies_.size()) + R"(", "status": "pending"})",
                            "application/json");
        });
        server_.Post("/taken/api/runs", [](const httplib::Request&, httplib::Response& res) {
            res.status = 409;
            res.set_content(R"({"error": "name held by another key"})", "application/json");
        });
        server_.Post("/busy/api/runs", [](const httplib::Request&, httplib::Response& res) {
            res.status = 429;
            // 120 s is longer than the 20 s that SendQueue grants by default, so a sender that
            // keeps to it makes no second try within one test case.
            res.set_header("Retry-After", "120");
            res.set_content(R"({"error": "too many runs"})", "application/json");
        });
        server_.Post("/loop/api/runs", [this](const httplib::Request&, httplib::Response& res) {
            ++requests_;
            // A 307 asks the client to repeat the same POST, here at the same address. A client
            // that followed it would come back again and again, and requests_ would show it.
            res.set_redirect("/loop/api/runs", 307);
        });
        server_.Post("/slow/api/runs", [this](const httplib::Request&, httplib::Response& res) {
            // Up to 300 waits of 100 ms, so 30 s in all. The wait is cut into short steps so that
            // closing_ is noticed soon and the destructor need not sit it out.
            for (int i = 0; i < 300 && !closing_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            res.status = 202;
            res.set_content(R"({"id": "late"})", "application/json");
        });
        // An answer that never ends (up to 256 MiB, so the test's own thread ends too).
        server_.Post("/endless/api/runs", [this](const httplib::Request&, httplib::Response& res) {
            res.status = 202;
            res.set_chunked_content_provider("application/json", [this](size_t offset, httplib::DataSink& sink) {
                // Returning false ends the answer. offset is the number of bytes already sent, so
                // the answer stops at shutdown or past 256 MiB, even if the client never hangs up.
                if (closing_ || offset > (256u << 20)) return false;
                // Spaces are allowed in front of any JSON value, so the body is not wrong at any
                // point, only too long.
                static const std::string chunk(64 * 1024, ' ');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        server_.set_read_timeout(5, 0);
        // The system picks a free port, so test runs side by side do not clash. The port has to be
        // known before Url is used, and listening starts only after this bind.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TestBoard() {
        // The order matters: closing_ first, so that the slow and endless handlers leave their
        // loops, then stop, which ends the listening, then join, since destroying a thread that is
        // still joinable ends the program.
        closing_ = true;
        server_.stop();
        thread_.join();
    }
    // kind is the first part of the path and so picks the behaviour; the sender itself adds
    // /api/runs to it.
    std::string Url(const char* kind) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + kind; }

    std::mutex mutex_;
    std::vector<std::string> names_, keys_, bodies_, types_;
    std::atomic<int> requests_{0};

private:
    httplib::Server server_;
    std::thread thread_;
    std::atomic<bool> closing_{false};
    int port_ = 0;
};

// Sends the queue of data to board and waits until the sender is idle (or grace ends).
std::string SendQueue(const std::string& board, const std::string& data, int graceMs = 20000) {
    // The sender writes to this log while it runs, so the log must outlive it and is read only
    // after StopBoardSender has returned.
    std::ostringstream log;
    StartBoardSender(board, data, std::string(64, 'c'), log);
    StopBoardSender(graceMs);
    return log.str();
}

}  // namespace

TEST(BoardSender, SendsEveryWaitingRunWithNameKeyAndBytes) {
    TestBoard board;
    const std::string data = TempDir() + "/glowchain";
    std::ostringstream log;
    // The first replay has a zero byte in the middle, 12 bytes in all, and the second is 300 KiB,
    // so a body cut at a zero or at a small buffer would show.
    const std::string first("first\0replay", 12), second(300 * 1024, '\x7f');
    ASSERT_TRUE(QueueRun(data, "20261214100000-1", "Ada", first, log));
    ASSERT_TRUE(QueueRun(data, "20261214100001-1", "Ada L.", second, log));
    const std::string lines = SendQueue(board.Url("ok"), data);
    EXPECT_EQ(lines, "board: sent run-1 to " + board.Url("ok") + "\nboard: sent run-2 to " + board.Url("ok") + "\n");
    EXPECT_TRUE(WaitingRuns(data).empty());
    // The server is still up at this point, so the lists are read under the same lock the handler
    // uses.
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
        bool stays;
    };
    // The last case leaves its text open after the bracket, because the reason for a failed
    // connection is worded by the system or the library.
    const Case cases[] = {
        {board.Url("taken"), "refused run 20261214100000-1 (name held by another key); it leaves the queue", false},
        {board.Url("busy"), "not reached (HTTP 429: too many runs), the run waits", true},
        {board.Url("loop"), "not reached (HTTP 307), the run waits", true},
        {board.Url("endless"), "not reached (its answer is over 16384 bytes), the run waits", true},
        {"http://127.0.0.1:1", "not reached (", true},
    };
    for (const Case& c : cases) {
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
            // Two runs were refused, and each leaves two files: the entry and its .reason.
            EXPECT_EQ(Names(data + "/outbox/refused").size(), 4u) << c.url;
        }
    }
    // Only the /loop handler counts. One request means that the redirect was not followed and that
    // the second run was not tried after the first had failed.
    EXPECT_EQ(board.requests_, 1);
}

TEST(BoardSender, ADamagedRunIsMovedOutOnceAndTheRestGoOn) {
    TestBoard board;
    const std::string data = TempDir() + "/glowchain";
    std::ostringstream log;
    // The entry breaks off inside its name line. Its id and the folder's below sort before the
    // good run, so both are met first and must not hold up what comes after them.
    WriteFile(data + "/outbox/20261214090000-1", "glowchain run 1\nname ");
    fs::create_directories(data + "/outbox/20261214090000-2");  // a folder in a run's place
    ASSERT_TRUE(QueueRun(data, "20261214100000-1", "Ada", "replay", log));
    const std::string lines = SendQueue(board.Url("ok"), data);
    EXPECT_NE(lines.find("board: queued run 20261214090000-1 is damaged; moved out of the queue"), std::string::npos)
        << lines;
    EXPECT_NE(lines.find("board: queued run 20261214090000-2 is damaged"), std::string::npos) << lines;
    // The good run is run-1 because neither damaged entry was ever sent to the board.
    EXPECT_NE(lines.find("board: sent run-1 to "), std::string::npos) << lines;
    EXPECT_TRUE(WaitingRuns(data).empty());
    // A second pass has nothing to say: the damaged entries have left the queue, so they are not
    // reported again at every start.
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
        // The pause grows from 0 to 200 ms in steps of 50, so the stop falls at different points,
        // from just after the start to the middle of the wait for an answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(50 * round));
        const auto before = std::chrono::steady_clock::now();
        StopBoardSender(300);
        const auto took = std::chrono::steady_clock::now() - before;
        // The board holds the answer for 30 s; the stop comes well before that.
        EXPECT_LT(took, std::chrono::seconds(3)) << round;
        EXPECT_FALSE(BoardSenderRunning());
        EXPECT_EQ(WaitingRuns(data).size(), 1u) << round;
        // The line is the same in each round, even when the stop comes straight after the start.
        // The log can be read without a lock because the sender has ended.
        EXPECT_EQ(log.str(), "board: " + board.Url("slow") + " not reached (the game ended first), the run waits\n")
            << round;
    }
}

TEST(BoardKey, EachBoardGetsAKeyOfItsOwnFromTheSecretAndItsOrigin) {
    const std::string secret(64, 'c');
    // As openssl dgst -sha256 -hmac SECRET gives it for the origin's text.
    EXPECT_EQ(BoardKeyFor(secret, "http://127.0.0.1:8090"),
              "b242b45f54f6fecd56b6fad5667fdd207e8f52f7b5fddb59afbd681dd1f6295f");
    // The origin is the scheme, the host and the port, the first two in lower case. Path, query
    // and fragment are dropped, and so is a port that is the scheme's default: 443 for https, 80
    // for http. The colons inside [::1] are not taken for a port, and a scheme other than these
    // two gives an empty origin.
    const struct {
        const char* url;
        const char* origin;
    } cases[] = {
        {"http://127.0.0.1:8090", "http://127.0.0.1:8090"},
        {"HTTPS://Board.Example.ORG/path?x#y", "https://board.example.org"},
        {"https://board.example.org:443/", "https://board.example.org"},
        {"http://board.example.org:80", "http://board.example.org"},
        {"http://board.example.org:8080/", "http://board.example.org:8080"},
        {"http://[::1]:8090/api", "http://[::1]:8090"},
        {"http://[::1]", "http://[::1]"},
        {"ftp://board.example.org", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(BoardOrigin(c.url), c.origin) << c.url;
    // One board under other spellings of its address: one key; another board: another.
    EXPECT_EQ(BoardKeyFor(secret, "HTTP://127.0.0.1:8090/"), BoardKeyFor(secret, "http://127.0.0.1:8090"));
    EXPECT_NE(BoardKeyFor(secret, "http://127.0.0.1:8091"), BoardKeyFor(secret, "http://127.0.0.1:8090"));
    EXPECT_NE(BoardKeyFor(std::string(64, 'd'), "http://127.0.0.1:8090"), BoardKeyFor(secret, "http://127.0.0.1:8090"));
    EXPECT_TRUE(ValidBoardKey(BoardKeyFor(secret, "https://board.example.org")));
}

TEST(WorldRows, TheViewReadsOnlyWhatABoardAnswers) {
    const std::string row = R"({"rank":3,"name":"Ann L.","total":4200,"level":4,"id":"0123456789abcdef"})";
    // ok depends only on the body being an object with a list under runs. Single rows that break a
    // rule, such as a name of 25 letters, are skipped without failing the page. A rank that is
    // null or absent reads as 0.
    const struct {
        const char* what;
        std::string body;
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
        {"rows of the wrong kind", R"({"runs":[1,"a",null,[]]})", true, 0, 0},
        {"no runs", R"({"error":"not found"})", false, 0, 0},
        {"not JSON", "<html>board</html>", false, 0, 0},
        {"runs not a list", R"({"runs":{"a":1}})", false, 0, 0},
    };
    for (const auto& c : boards) {
        SCOPED_TRACE(c.what);
        // Both outputs start with stale content, 7 rows and a rank of -1, to show that they are
        // reset even when the body cannot be read.
        std::vector<sWorldRow> rows(7);
        int rank = -1;
        // The last argument is the most rows to take, so a body with three good rows gives two.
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

    std::vector<sWorldRun> runs;
    // Four runs come in and three are kept: "lost" is not a status the reader knows, so that run
    // is dropped. The control character in the first reason is removed altogether, not replaced by
    // "?" as in a board's answer to a sent run.
    ASSERT_TRUE(ReadWorldRuns(R"({"runs":[{"id":"a","status":"refused","reason":"replay diverged\u0007 at frame 9"},)"
                              R"({"id":"b","status":"listed","rank":2,"total":50},{"id":"c","status":"pending"},)"
                              R"({"id":"d","status":"lost"}]})",
                              runs, 10));
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].reason, "replay diverged at frame 9") << "no control characters";
    EXPECT_EQ(runs[1].rank, 2);
    EXPECT_EQ(runs[1].total, 50);
    EXPECT_EQ(runs[2].status, "pending");
    // A bare list is not the expected object. The three runs of the call before must be gone as
    // well, so nothing old stays on view.
    EXPECT_FALSE(ReadWorldRuns("[]", runs, 10));
    EXPECT_TRUE(runs.empty());
}

namespace {

// TakeWorldPage returns at once whether or not a page is ready, so it is asked every 50 ms, up to
// 400 times or 20 s. Running out of time is recorded as a failure but does not end the test; the
// caller then gets an empty page.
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
    // One route serves all the boards of this test: the first part of the path comes back as
    // matches[1] and picks how the answer behaves.
    server.Get(R"(/(\w+)/api/(board|runs))", [&](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard<std::mutex> hold(m);
            // The request is written down in a fixed form, with around first and only if it was
            // sent. The values are already decoded, so the name shows up as "Ann L." with its
            // space.
            asked.push_back(req.path + "?" + (req.has_param("around") ? "around=" + req.get_param_value("around") + "&" : "") +
                            "period=" + req.get_param_value("period"));
        }
        const std::string kind = req.matches[1];
        if (kind == "endless") {
            // The provider is called after this handler has returned, so it may use only what
            // lives longer than the handler: closing belongs to the test and chunk is static.
            res.set_chunked_content_provider("application/json", [&](size_t offset, httplib::DataSink& sink) {
                if (closing || offset > (256u << 20)) return false;
                static const std::string chunk(64 * 1024, ' ');
                return sink.write(chunk.data(), chunk.size());
            });
            return;
        }
        // At most 300 waits of 20 ms, so 6 s for each request, cut short once closing is set.
        if (kind == "slow")
            for (int i = 0; i < 300 && !closing; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Board and runs requests get the same body. Its row has no status, so it counts as a
        // board row but not as a run, which is why latest stays empty below.
        res.set_content(R"({"runs":[{"rank":1,"name":"Ann","total":9,"id":"0123456789abcdef"}],"rank":1})",
                        "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    sWorldAsk ask;
    // The slash at the end must not be doubled: the paths recorded below start with /ok/api.
    ask.board = base + "/ok/";
    ask.name = "Ann L.";
    ask.period = eWorldPeriod::kWeek;
    // The page brings its ask back, so the serial tells which question an answer belongs to.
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
        // One page takes three requests. The first asks for the top of the period and the second
        // for the rows around the player's name.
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
    // The first chunk is exactly 65536 bytes and still within the limit, so it takes more than one
    // chunk to go over it.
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
    // The pause gives the request time to reach the slow handler, which holds its answer for up to
    // 6 s. A stop that waited for that answer would miss the limit of 2 s below.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    StopWorldClient();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(TakeWorldPage(page));
    // closing goes first so that a handler still waiting leaves its loop; the thread is joined
    // before the locals that the handlers refer to are destroyed.
    closing = true;
    server.stop();
    thread.join();
}

TEST(IdentityCode, GroupedForTypingReadBackAndKeptAsThePlayersKey) {
    const std::string key = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    const std::string code = GroupedIdentityCode(key);
    EXPECT_EQ(code.substr(0, 15), "0123 4567 89ab ");
    // 64 digits make 16 groups of four with 15 spaces between them, none at the end, so 79
    // characters.
    EXPECT_EQ(code.size(), 64u + 15u);
    // Spaces, hyphens and upper case are accepted in what is typed, and the key comes back in its
    // plain lower case form. A code that is too short, too long or holds a letter beyond f is
    // refused as a whole, and the output stays untouched.
    const struct {
        std::string typed;
        bool ok;
    } cases[] = {
        {code, true},
        {key, true},
        {"0123-4567-89AB-CDEF-0123-4567-89ab-cdef-0123 4567 89ab cdef 0123 4567 89ab cdef", true},
        {"  " + code + "  ", true},
        {code.substr(0, 30), false},           // too short
        {"g123" + code.substr(4), false},
        {std::string(200, '0'), false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string read = "untouched";
        EXPECT_EQ(ReadIdentityCode(c.typed, read), c.ok);
        EXPECT_EQ(read, c.ok ? key : "untouched");
    }
    const std::string data = TempDir() + "/identity";
    std::ostringstream log;
    std::string made;
    ASSERT_TRUE(LoadOrMakeBoardKey(data, made, log)) << log.str();
    // The folder already has a key of its own that differs from the typed one, so finding the
    // typed key afterwards proves that it was replaced.
    ASSERT_NE(made, key);
    ASSERT_TRUE(KeepBoardKey(data, key, log)) << log.str();
    std::string now;
    ASSERT_TRUE(LoadOrMakeBoardKey(data, now, log)) << log.str();
    EXPECT_EQ(now, key);
    struct stat st{};
    ASSERT_EQ(stat((data + "/board-key.txt").c_str(), &st), 0);
    // Replacing the key must not loosen the file: it is still readable and writable by its owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(KeepBoardKey(data, "not a key", log));
    ASSERT_TRUE(LoadOrMakeBoardKey(data, now, log));
    EXPECT_EQ(now, key) << "a bad key changes nothing";
}

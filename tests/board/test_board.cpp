// The world board end to end: the real glowchain-board over loopback, checking
// real replays with the real game binary, on SQLite and on PostgreSQL.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>
#include <set>
#include <thread>

#include "board/request.h"
#include "tests/board/board_support.h"
#include "saves/replay_file.h"
#include "tests/support/files.h"
#include "tests/support/game_process.h"

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

const std::string kKeyA = "0123456789abcdef0123456789abcdef";
const std::string kKeyB = "fedcba9876543210fedcba9876543210";

// A game of the steady player, ended with Escape after the seconds given.
struct sRecorded {
    std::string bytes;
    long total = -1;
};
sRecorded Record(int seconds) {
    const std::string dir = MakeGameDir(true);
    const std::string path = dir + "/recorded";
    GameProcess autoplay(dir, {}, {AUTOPLAY_BINARY, "steady", "--record", path, "--seconds", std::to_string(seconds)});
    EXPECT_EQ(autoplay.WaitExit(300s), 0) << autoplay.Output();
    sRecorded r;
    r.bytes = ReadWholeFile(path);
    const std::string out = autoplay.Output();
    const std::size_t at = out.rfind(" score ");
    if (at != std::string::npos) r.total = std::atol(out.c_str() + at + 7);
    return r;
}

sReplay Decode(const std::string& bytes) {
    sReplay replay;
    std::string why;
    EXPECT_EQ(DecodeReplay(bytes, replay, why), eReplayRead::kOk) << why;
    return replay;
}

int PlaySeconds(const std::string& bytes) {
    return static_cast<int>(ReplayRecordedMs(Decode(bytes)) / 1000);
}

// Short real games, recorded once for every test.
const sRecorded& Game() {
    static const sRecorded game = Record(10);
    return game;
}

// The game's check, started after a pause: slow enough that a worker can be
// killed in the middle of one.
const std::string& SlowChecker() {
    static const std::string path = [] {
        const std::string p = TempDir() + "/slow-check";
        WriteFile(p, std::string("#!/bin/sh\nsleep 1\nexec ") + GLOWCHAIN_BINARY + " \"$@\"\n");
        chmod(p.c_str(), 0755);
        return p;
    }();
    return path;
}

bool Postgres(const std::string& kind) { return kind == "postgresql"; }

// Runs one statement on the store directly, as another program on the same database could.
void ExecSql(const std::string& url, const std::string& sql) {
    if (url.rfind("sqlite:", 0) == 0) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(url.substr(7).c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 10000);
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
    } else {
        pqxx::connection conn(url);
        pqxx::work work(conn);
        work.exec(sql);
        work.commit();
    }
}

class Board {
public:
    Board(const std::string& database, std::vector<std::string> extra = {}) : database_(database) {
        port_ = FreePort();
        std::vector<std::string> command = {BOARD_BINARY, "--listen", "127.0.0.1:" + std::to_string(port_),
                                            "--database", database_, "--game", GLOWCHAIN_GAME_DIR,
                                            "--check-seconds", "20"};
        command.insert(command.end(), extra.begin(), extra.end());
        command_ = command;
        Start();
    }
    void Start() {
        process_ = std::make_unique<GameProcess>(TempDir(), std::vector<std::string>{}, command_);
        for (int i = 0; i < 200; ++i) {
            httplib::Client c("127.0.0.1", port_);
            if (c.Get("/api/board")) return;
            if (!process_->Running()) break;
            std::this_thread::sleep_for(50ms);
        }
        ADD_FAILURE() << "the board did not start: " << process_->Output();
    }
    void Kill() {
        kill(process_->pid(), SIGKILL);
        process_->WaitExit(10s);
    }
    int Stop() {
        kill(process_->pid(), SIGTERM);
        return process_->WaitExit(60s);
    }
    std::string Output() const { return process_->Output(); }
    // Sends the bytes as they stand on one connection; what comes back until it closes.
    std::string RawRequest(const std::string& bytes) const {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port_));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::string answer;
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
            timeval timeout = {10, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            char buffer[4096];
            for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
        }
        close(fd);
        return answer;
    }
    httplib::Client Client() const {
        httplib::Client c("127.0.0.1", port_);
        c.set_connection_timeout(5);
        c.set_read_timeout(30);
        return c;
    }
    httplib::Result Send(const std::string& bytes, const std::string& name, const std::string& key,
                         const std::string& type = "application/octet-stream") const {
        httplib::Headers headers = {{"X-Glowchain-Name", name}, {"X-Glowchain-Key", key}};
        return Client().Post("/api/runs", headers, bytes, type.c_str());
    }
    json Get(const std::string& path, int expect = 200) const {
        auto res = Client().Get(path.c_str());
        EXPECT_TRUE(res) << path;
        if (!res) return json();
        EXPECT_EQ(res->status, expect) << path << ": " << res->body;
        return json::parse(res->body, nullptr, false);
    }
    // A page of the board once it holds count runs (pages are shared for a second).
    json Settled(const std::string& path, std::size_t count) const {
        json page;
        for (int i = 0; i < 40; ++i) {
            page = Get(path);
            if (page.is_object() && page["runs"].size() == count) break;
            std::this_thread::sleep_for(100ms);
        }
        return page;
    }
    // The run once checked; its pending state after the timeout.
    json WaitChecked(const std::string& id, std::chrono::seconds timeout = 120s) const {
        const auto end = std::chrono::steady_clock::now() + timeout;
        json run;
        do {
            run = Get("/api/runs/" + id);
            if (run.is_object() && run.value("status", "") != "pending") return run;
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < end);
        return run;
    }

private:
    std::string database_;
    int port_ = 0;
    std::vector<std::string> command_;
    std::unique_ptr<GameProcess> process_;
};

class BoardTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // A board killed while a run is sent to it must not take the test with it.
        signal(SIGPIPE, SIG_IGN);
        if (Postgres(GetParam())) {
            if (!std::getenv("PGHOST") && !std::getenv("PGDATABASE"))
                GTEST_SKIP() << "no PostgreSQL here; ctest runs these under pg_virtualenv";
            database_ = "postgresql://";
            ExecSql(database_, "DROP TABLE IF EXISTS replays, runs, players, board_schema");
        } else {
            database_ = "sqlite:" + TempDir() + "/board.db";
        }
        ASSERT_FALSE(Game().bytes.empty());
    }
    std::string database_;
};

std::string IdOf(const httplib::Result& res) {
    if (!res || res->status != 202) return "";
    const json body = json::parse(res->body, nullptr, false);
    return body.is_object() ? body.value("id", "") : "";
}

TEST_P(BoardTest, AVerifiedRunIsListedWithItsCheckedTotalAndComesBackIntact) {
    Board board(database_, {"--workers", "1", "--runs-per-minute", "1000"});
    const std::string& bytes = Game().bytes;
    auto first = board.Send(bytes, "Ann", kKeyA);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 202) << first->body;
    const json answer = json::parse(first->body);
    EXPECT_EQ(answer["status"], "pending");
    const std::string id = answer["id"];
    EXPECT_TRUE(IsValidRunId(id)) << id;
    // The same key sending the same replay again: the same run, in any case of its hex digits.
    std::string upper = kKeyA;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(IdOf(board.Send(bytes, "Ann", upper)), id);

    // A shorter game of another player, worth less.
    const std::string shorter = EndedAt(bytes, 150);
    const std::string bobId = IdOf(board.Send(shorter, "Bob", kKeyB));
    ASSERT_NE(bobId, "");

    const json run = board.WaitChecked(id);
    ASSERT_EQ(run["status"], "listed") << run.dump() << board.Output();
    EXPECT_EQ(run["total"], Game().total);
    EXPECT_EQ(run["level"], 1);
    EXPECT_EQ(run["cleared"], 0);
    EXPECT_EQ(run["seconds"], PlaySeconds(bytes));
    EXPECT_EQ(run["name"], "Ann");
    const json bob = board.WaitChecked(bobId);
    ASSERT_EQ(bob["status"], "listed") << bob.dump() << board.Output();
    ASSERT_LT(bob["total"].get<long>(), Game().total);
    EXPECT_EQ(run["rank"], 1);
    EXPECT_EQ(bob["rank"], 2);
    EXPECT_EQ(std::string(run["date"]).size(), 20u);

    auto replay = board.Client().Get(("/api/runs/" + id + "/replay").c_str());
    ASSERT_TRUE(replay);
    EXPECT_EQ(replay->status, 200);
    EXPECT_EQ(replay->body, bytes);

    const json top = board.Settled("/api/board?limit=10", 2);
    ASSERT_EQ(top["runs"].size(), 2u) << top.dump();
    EXPECT_EQ(top["runs"][0]["name"], "Ann");
    EXPECT_EQ(top["runs"][0]["id"], id);
    EXPECT_EQ(top["runs"][0]["rank"], 1);
    EXPECT_EQ(top["runs"][1]["name"], "Bob");
    const json page = board.Get("/api/board?limit=1&offset=1");
    ASSERT_EQ(page["runs"].size(), 1u);
    EXPECT_EQ(page["runs"][0]["rank"], 2);
    EXPECT_EQ(page["runs"][0]["id"], bobId);

    // Ann's second, weaker game: her best stays her one row on the board.
    const std::string annWeaker = IdOf(board.Send(EndedAt(bytes, 120), "Ann", kKeyA));
    ASSERT_EQ(board.WaitChecked(annWeaker)["status"], "listed");
    EXPECT_EQ(board.Settled("/api/board", 2)["runs"].size(), 2u);
    const json annRuns = board.Get("/api/runs?name=ann");
    ASSERT_EQ(annRuns["runs"].size(), 2u);
    EXPECT_EQ(annRuns["runs"][0]["id"], annWeaker) << "newest first";
    EXPECT_EQ(annRuns["runs"][1]["id"], id);

    board.Get("/api/runs/0123456789abcdef", 404);
    board.Get("/api/runs/..%2f..%2fetc", 404);
    board.Get("/api/runs?name=%3Cb%3E", 400);
    board.Get("/api/board?limit=-1", 400);
    board.Get("/api/board?limit=5000")["runs"].size();  // capped, not refused
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

TEST_P(BoardTest, RunsThatDoNotCheckOutAreRefusedAndBadRequestsChangeNothing) {
    Board board(database_, {"--workers", "1", "--runs-per-minute", "1000"});
    const std::string& bytes = Game().bytes;
    const std::string id = IdOf(board.Send(bytes, "Ann", kKeyA));
    ASSERT_NE(id, "");

    std::string tampered = bytes;
    tampered[tampered.size() / 2] ^= 0x20;
    const struct {
        const char* what;
        std::string body, name, key, type;
        int status;
    } bad[] = {
        {"junk", "not a replay at all", "Cy", kKeyB, "application/octet-stream", 400},
        {"empty", "", "Cy", kKeyB, "application/octet-stream", 400},
        {"a byte changed", tampered, "Cy", kKeyB, "application/octet-stream", 400},
        {"as a form", bytes, "Cy", kKeyB, "application/x-www-form-urlencoded", 415},
        {"no name", bytes, "", kKeyB, "application/octet-stream", 400},
        {"25 characters", bytes, std::string(25, 'a'), kKeyB, "application/octet-stream", 400},
        {"markup", bytes, "<b>Cy</b>", kKeyB, "application/octet-stream", 400},
        {"a slash", bytes, "Cy/..", kKeyB, "application/octet-stream", 400},
        {"a quote", bytes, "Cy'--", kKeyB, "application/octet-stream", 400},
        {"not ASCII", bytes, "C\xc3\xbf", kKeyB, "application/octet-stream", 400},
        {"key too short", bytes, "Cy", kKeyB.substr(0, 31), "application/octet-stream", 400},
        {"key too long", bytes, "Cy", std::string(129, 'a'), "application/octet-stream", 400},
        {"key not hex", bytes, "Cy", std::string(32, 'g'), "application/octet-stream", 400},
        {"name of another key", EndedAt(bytes, 200), "ANN", kKeyB, "application/octet-stream", 409},
        {"replay of another player", bytes, "Cy", kKeyB, "application/octet-stream", 409},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.what);
        auto res = board.Send(c.body, c.name, c.key, c.type);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << res->body;
        const json body = json::parse(res->body, nullptr, false);
        EXPECT_TRUE(body.is_object() && body["error"].is_string()) << res->body;
    }
    EXPECT_EQ(board.WaitChecked(id)["status"], "listed");

    // A body stated longer than 1 MiB is refused on its headers: the answer
    // comes while most of it was never sent.
    const std::string head = board.RawRequest("POST /api/runs HTTP/1.1\r\nHost: x\r\nX-Glowchain-Name: Cy\r\n"
                                              "X-Glowchain-Key: " + kKeyB + "\r\nContent-Type: application/octet-stream\r\n"
                                              "Content-Length: 1048577\r\n\r\n" + std::string(1000, 'x'));
    EXPECT_EQ(head.rfind("HTTP/1.1 413", 0), 0u) << head;

    // Replays that decode but do not play as recorded.
    const sReplay original = Decode(bytes);
    sReplay otherInput = original;
    {
        cReplayFrameReader reader(original.frames);
        cReplayFrameWriter writer;
        sReplayFrame frame;
        for (std::uint32_t i = 0; reader.Next(frame); ++i) {
            if (i >= 60 && i < 120) frame.keys = kReplayKeyW | kReplayKeyA;
            writer.Add(frame);
        }
        otherInput.frames = writer.Bytes();
    }
    sReplay otherVersion = original;
    otherVersion.gameVersion = "0.0.1";
    sReplay otherLevels = original;
    otherLevels.contentDigest ^= 1;
    const struct {
        const char* what;
        std::string body;
        std::string reason;
    } refused[] = {
        {"other input", EncodeReplay(otherInput), "replay diverged at frame "},
        {"another version", EncodeReplay(otherVersion), "recorded with another version of the game"},
        {"other level files", EncodeReplay(otherLevels), "recorded with another version of the game"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const std::string runId = IdOf(board.Send(c.body, "Ann", kKeyA));
        ASSERT_NE(runId, "");
        const json run = board.WaitChecked(runId);
        EXPECT_EQ(run["status"], "refused") << run.dump();
        EXPECT_EQ(std::string(run.value("reason", "")).rfind(c.reason, 0), 0u) << run.dump();
        EXPECT_FALSE(run.contains("total")) << "a refused run has no score";
    }
    const json top = board.Settled("/api/board", 1);
    ASSERT_EQ(top["runs"].size(), 1u) << top.dump();
    EXPECT_EQ(top["runs"][0]["id"], id);
    EXPECT_EQ(board.Get("/api/runs?name=Cy")["runs"].size(), 0u);
}

TEST_P(BoardTest, ThePageEscapesAHostileNameAndTooManyRunsWait) {
    Board board(database_, {"--workers", "0", "--runs-per-minute", "3"});
    // Names the board takes cannot hold markup; one written into the store by
    // other means must still show as text.
    const std::string hostile = "<script>alert(1)</script>&\"'";
    ExecSql(database_,
            "INSERT INTO runs (id, name, name_key, key_hash, replay_hash, size, seconds, submitted, status, "
            "total, level) VALUES ('00000000000000aa', '" + std::string("<script>alert(1)</script>&\"''") +
                "', 'x', 'k', 'h', 1, 5, 1000000000, 'listed', 42, 1)");
    auto res = board.Client().Get("/");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_NE(res->get_header_value("Content-Type").find("text/html"), std::string::npos);
    EXPECT_EQ(res->body.find(hostile), std::string::npos);
    EXPECT_EQ(res->body.find("<script"), std::string::npos);
    EXPECT_NE(res->body.find("&lt;script&gt;alert(1)&lt;/script&gt;&amp;&quot;&#39;"), std::string::npos) << res->body;
    const json top = board.Settled("/api/board", 1);
    ASSERT_EQ(top["runs"].size(), 1u) << top.dump();
    EXPECT_EQ(top["runs"][0]["name"], hostile);

    // Three runs a minute from this address; the fourth waits.
    for (int i = 0; i < 3; ++i) {
        auto r = board.Send(EndedAt(Game().bytes, 100 + 10 * i), "Dee", kKeyB);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 202) << r->body;
    }
    auto over = board.Send(EndedAt(Game().bytes, 140), "Dee", kKeyB);
    ASSERT_TRUE(over);
    EXPECT_EQ(over->status, 429);
    const int wait = std::atoi(over->get_header_value("Retry-After").c_str());
    EXPECT_GE(wait, 1);
    EXPECT_LE(wait, 60);
    EXPECT_EQ(board.Get("/api/runs?name=Dee")["runs"].size(), 3u);
}

TEST_P(BoardTest, EveryRunAnsweredWith202SurvivesAKillAndIsChecked) {
    const std::string& bytes = Game().bytes;
    std::map<std::string, std::string> sent;  // id: bytes
    std::uint32_t next = 100;
    std::unique_ptr<Board> board;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        board = std::make_unique<Board>(database_, std::vector<std::string>{"--workers", "1", "--runs-per-minute", "100000"});
        std::mutex m;
        int acceptedNow = 0;
        std::vector<std::thread> senders;
        for (int t = 0; t < 3; ++t) {
            senders.emplace_back([&, t] {
                const std::string name = "Sender" + std::to_string(t);
                const std::string key = std::string(32, static_cast<char>('a' + t));
                for (;;) {
                    std::uint32_t frame;
                    {
                        std::lock_guard<std::mutex> lock(m);
                        frame = next;
                        next += 7;
                    }
                    const std::string run = EndedAt(bytes, frame);
                    auto res = board->Send(run, name, key);
                    if (!res) break;  // the board is gone
                    const std::string id = IdOf(res);
                    std::lock_guard<std::mutex> lock(m);
                    if (!id.empty()) {
                        sent[id] = run;
                        ++acceptedNow;
                    }
                }
            });
        }
        // Killed while the runs come in, after a few more in each round.
        for (int i = 0; i < 400; ++i) {
            {
                std::lock_guard<std::mutex> lock(m);
                if (acceptedNow >= 2 + 2 * round) break;
            }
            std::this_thread::sleep_for(5ms);
        }
        board->Kill();
        for (auto& s : senders) s.join();
    }
    board = std::make_unique<Board>(database_, std::vector<std::string>{"--workers", "2"});
    ASSERT_GE(sent.size(), 12u);
    for (const auto& [id, run] : sent) {
        SCOPED_TRACE(id);
        const json checked = board->WaitChecked(id, 300s);
        EXPECT_EQ(checked["status"], "listed") << checked.dump();
        auto replay = board->Client().Get(("/api/runs/" + id + "/replay").c_str());
        ASSERT_TRUE(replay);
        EXPECT_EQ(replay->body, run);
    }
    std::cout << sent.size() << " runs answered with 202 across three kills" << std::endl;
}

// A listed run written straight into the store: reads need no checks.
struct sPlaced {
    std::string name;
    long total;
    std::int64_t submitted;
    const char* status = "listed";
};
void Place(const std::string& database, const std::vector<sPlaced>& runs) {
    static int serial = 0;
    std::string sql;
    for (const sPlaced& r : runs) {
        char id[17];
        std::snprintf(id, sizeof id, "%016x", ++serial);
        std::string key = r.name;
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        sql += "INSERT INTO runs (id, name, name_key, key_hash, replay_hash, size, seconds, submitted, status, "
               "total, level) VALUES ('" + std::string(id) + "', '" + r.name + "', '" + key + "', 'k', 'h" + id +
               "', 1, 5, " + std::to_string(r.submitted) + ", '" + r.status + "', " + std::to_string(r.total) +
               ", 1);";
    }
    ExecSql(database, sql);
}

std::vector<std::string> Names(const json& page) {
    std::vector<std::string> names;
    if (!page.is_object() || !page["runs"].is_array()) return names;
    for (const json& r : page["runs"]) names.push_back(r["name"].get<std::string>() + "#" + std::to_string(r["rank"].get<int>()));
    return names;
}

TEST_P(BoardTest, AroundANameAndThePeriodsByTheBoardsUtcClock) {
    Board board(database_, {"--workers", "0"});
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    const std::int64_t dayStart = now - now % 86400;
    std::tm tm{};
    const std::time_t t = static_cast<std::time_t>(now);
    gmtime_r(&t, &tm);
    const std::int64_t weekStart = dayStart - ((tm.tm_wday + 6) % 7) * 86400;
    // 30 other players, 1000 down to 710, sent today.
    std::vector<sPlaced> runs;
    for (int i = 0; i < 30; ++i) runs.push_back({"P" + std::to_string(100 + i), 1000 - 10 * i, dayStart});
    // Me: best all time long ago; this week's best 905 (between P109 and P110);
    // higher runs still pending or refused do not count.
    runs.push_back({"Me", 5000, 1000000});
    runs.push_back({"Me", 905, weekStart});
    runs.push_back({"Me", 600, now});
    runs.push_back({"Me", 9000, now, "pending"});
    runs.push_back({"Me", 8000, now, "refused"});
    // At the edges of the periods.
    runs.push_back({"EdgeDay", 10, dayStart});
    runs.push_back({"BeforeDay", 9, dayStart - 1});
    runs.push_back({"EdgeWeek", 8, weekStart});
    runs.push_back({"BeforeWeek", 7, weekStart - 1});
    Place(database_, runs);
    std::this_thread::sleep_for(1100ms);  // pages read before are shared for a second

    const struct {
        const char* query;
        std::vector<std::string> names;
        json rank;
    } cases[] = {
        {"around=Me", {"Me#1", "P100#2", "P101#3"}, 1},
        {"around=me&period=all", {"Me#1", "P100#2", "P101#3"}, 1},
        {"around=Me&period=week", {"P108#9", "P109#10", "Me#11", "P110#12", "P111#13"}, 11},
        {"around=P%20100", {}, nullptr},
        {"around=P128&period=day", {"P126#27", "P127#28", "P128#29", "P129#30", "Me#31"}, 29},
        {"around=P101&period=day", {"P100#1", "P101#2", "P102#3", "P103#4"}, 2},
        {"around=Nobody", {}, nullptr},
        {"around=BeforeWeek&period=week", {}, nullptr},
        {"around=BeforeWeek&period=all", {"BeforeDay#33", "EdgeWeek#34", "BeforeWeek#35"}, 35},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const json page = board.Get(std::string("/api/board?") + c.query);
        EXPECT_EQ(Names(page), c.names) << page.dump();
        EXPECT_EQ(page["rank"], c.rank);
    }
    // Today: Me's 600 sent now; the week's runs: Me's 905, the edges from Monday.
    const json day = board.Get("/api/board?period=day&limit=100");
    EXPECT_EQ(day["period"], "day");
    EXPECT_EQ(day["since"], UtcDate(dayStart));
    std::set<std::string> dayNames, weekNames, allNames;
    for (const json& r : day["runs"]) dayNames.insert(r["name"]);
    const json week = board.Get("/api/board?period=week&limit=100"), all = board.Get("/api/board?limit=100");
    for (const json& r : week["runs"]) weekNames.insert(r["name"]);
    for (const json& r : all["runs"]) allNames.insert(r["name"]);
    EXPECT_TRUE(dayNames.count("EdgeDay") && !dayNames.count("BeforeDay"));
    EXPECT_TRUE(weekNames.count("EdgeWeek") && !weekNames.count("BeforeWeek"));
    EXPECT_EQ(weekNames.count("BeforeDay"), dayStart - 1 >= weekStart ? 1u : 0u);
    EXPECT_TRUE(allNames.count("BeforeWeek"));
    EXPECT_EQ(dayNames.size(), 32u);
    EXPECT_EQ(allNames.size(), 35u);
    const json dayTop = board.Get("/api/board?period=day&limit=2");
    EXPECT_EQ(Names(dayTop), (std::vector<std::string>{"P100#1", "P101#2"}));
    EXPECT_EQ(Names(board.Get("/api/board?period=day&limit=1&offset=30")), std::vector<std::string>{"Me#31"});

    for (const char* bad : {"period=month", "period=", "period=DAY", "around=", "around=%3Cb%3E",
                            "around=" "aaaaaaaaaaaaaaaaaaaaaaaaa"}) {
        SCOPED_TRACE(bad);
        const json error = board.Get(std::string("/api/board?") + bad, 400);
        EXPECT_TRUE(error.is_object() && error["error"].is_string());
    }
}

TEST(BoardPostgres, TwoCheckingMachinesShareABatchAndLoseNoneWhenOneIsKilled) {
    if (!std::getenv("PGHOST") && !std::getenv("PGDATABASE"))
        GTEST_SKIP() << "no PostgreSQL here; ctest runs this under pg_virtualenv";
    signal(SIGPIPE, SIG_IGN);
    const std::string database = "postgresql://";
    ExecSql(database, "DROP TABLE IF EXISTS replays, runs, players, board_schema");
    Board board(database, {"--workers", "0", "--runs-per-minute", "1000"});
    std::vector<std::string> ids;
    for (int i = 0; i < 12; ++i) {
        const std::string id = IdOf(board.Send(EndedAt(Game().bytes, 100 + 20 * i), "P" + std::to_string(i % 3),
                                               std::string(40, static_cast<char>('a' + i % 3))));
        ASSERT_NE(id, "");
        ids.push_back(id);
    }
    const std::vector<std::string> worker = {BOARD_BINARY, "--worker-only", "--workers", "1", "--database", database,
                                             "--game", GLOWCHAIN_GAME_DIR, "--checker", SlowChecker(),
                                             "--check-seconds", "15"};
    GameProcess a(TempDir(), {}, worker);
    GameProcess b(TempDir(), {}, worker);
    ASSERT_TRUE(a.WaitForOutput("checking run ", 30s)) << a.Output();
    // In the middle of a check (each takes over a second): its run's lease runs out.
    std::this_thread::sleep_for(300ms);
    kill(a.pid(), SIGKILL);
    a.WaitExit(10s);
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        EXPECT_EQ(board.WaitChecked(id, 120s)["status"], "listed") << b.Output();
    }
    // No run checked by both at once: the only run both took is the one the
    // killed machine never finished.
    auto lines = [](const std::string& text, const std::string& prefix) {
        std::multiset<std::string> found;
        for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1))
            found.insert(text.substr(at + prefix.size(), kRunIdLength));
        return found;
    };
    const std::string outA = a.Output(), outB = b.Output();
    const auto takenA = lines(outA, "checking run "), takenB = lines(outB, "checking run ");
    const auto doneA = lines(outA, ": run ");
    std::set<std::string> unique(takenB.begin(), takenB.end());
    EXPECT_EQ(unique.size(), takenB.size()) << outB;
    int both = 0;
    for (const std::string& id : takenA) {
        if (!takenB.count(id)) continue;
        ++both;
        EXPECT_EQ(doneA.count(id), 0u) << id << " was finished by the killed machine and checked again";
    }
    EXPECT_LE(both, 1) << outA << outB;
    EXPECT_EQ(takenA.size() + takenB.size() - both, ids.size()) << outA << outB;
}

INSTANTIATE_TEST_SUITE_P(Stores, BoardTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace

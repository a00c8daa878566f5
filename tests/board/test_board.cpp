// The world board end to end: the real glowchain-board over loopback, checking
// real replays with the real game binary, on SQLite and on PostgreSQL.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>
#include <set>
#include <sstream>
#include <fstream>
#include <thread>

#include "board/confine.h"
#include "board/queue.h"
#include "board/request.h"
#include "saves/replay_file.h"
#include "tests/support/files.h"
#include "tests/support/game_process.h"
#include "tools/fixtures/board_support.h"

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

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

// The test checker (check_helper.cpp) under a name of its own, doing what conf says.
std::string HelperChecker(const std::string& name, const std::string& conf) {
    const std::string path = TempDir() + "/" + name;
    std::error_code ec;
    fs::remove(path, ec);
    fs::create_symlink(CHECK_HELPER_BINARY, path);
    WriteFile(path + ".conf", conf + "\n");
    return path;
}

// The game's check, started after a pause (a checker may create no process,
// so no shell script sleeps): slow enough that a worker can be killed in the
// middle of one.
const std::string& SlowChecker() {
    static const std::string path = HelperChecker("slow-check", std::string("delay 1 ") + GLOWCHAIN_BINARY);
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
    Board(const std::string& database, std::vector<std::string> extra = {}, const std::string& host = "127.0.0.1")
        : database_(database) {
        port_ = FreePort();
        std::vector<std::string> command = {BOARD_BINARY, "--listen", host + ":" + std::to_string(port_),
                                            "--database", database_, "--game", GLOWCHAIN_GAME_DIR,
                                            "--check-seconds", "20"};
        command.insert(command.end(), extra.begin(), extra.end());
        command_ = command;
        Start();
    }
    void Start() {
        process_ = std::make_unique<GameProcess>(TempDir(), std::vector<std::string>{}, command_);
        if (WaitForBoard(port_, [&] { return process_->Running(); })) return;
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
    int port() const { return port_; }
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
            ExecSql(database_, "DROP TABLE IF EXISTS best, audit, hidden_runs, hidden_names, replays, runs, players, board_schema");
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
    ExecSql(database_, "INSERT INTO best (name_key, total, seq) SELECT name_key, total, seq FROM runs WHERE name_key = 'x'");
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

// A listed run written straight into the store: reads need no checks. Each
// name's best is kept in best as the board keeps it. The runs' ids, in order.
struct sPlaced {
    std::string name;
    long total;
    std::int64_t submitted;
    const char* status = "listed";
};
std::vector<std::string> Place(const std::string& database, const std::vector<sPlaced>& runs) {
    static int serial = 0;
    std::vector<std::string> ids;
    std::string sql;
    for (const sPlaced& r : runs) {
        char id[17];
        std::snprintf(id, sizeof id, "%016x", ++serial);
        ids.push_back(id);
        std::string key = r.name;
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        sql += "INSERT INTO runs (id, name, name_key, key_hash, replay_hash, size, seconds, submitted, status, "
               "total, level) VALUES ('" + std::string(id) + "', '" + r.name + "', '" + key + "', 'k', 'h" + id +
               "', 1, 5, " + std::to_string(r.submitted) + ", '" + r.status + "', " + std::to_string(r.total) +
               ", 1);";
    }
    sql += "DELETE FROM best; INSERT INTO best (name_key, total, seq) SELECT name_key, total, seq FROM (SELECT "
           "name_key, total, seq, ROW_NUMBER() OVER (PARTITION BY name_key ORDER BY total DESC, seq) AS nth "
           "FROM runs WHERE status = 'listed') AS ranked WHERE nth = 1;";
    ExecSql(database, sql);
    return ids;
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
    ExecSql(database, "DROP TABLE IF EXISTS best, audit, hidden_runs, hidden_names, replays, runs, players, board_schema");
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
    ASSERT_TRUE(a.WaitForOutput("event=check_started ", 30s)) << a.Output();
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
    const auto takenA = lines(outA, "event=check_started worker=0 run="),
               takenB = lines(outB, "event=check_started worker=0 run=");
    const auto doneA = lines(outA, "event=checked worker=0 run=");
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


// ---- Running a board: moderation, metrics, backups ----

struct sAdmin {
    int status = -1;
    std::string output;
};
sAdmin Admin(const std::string& database, std::vector<std::string> args) {
    std::vector<std::string> command = {BOARD_BINARY, "admin"};
    command.insert(command.end(), args.begin(), args.end());
    command.push_back("--database");
    command.push_back(database);
    GameProcess admin(TempDir(), {}, command);
    sAdmin result;
    result.status = admin.WaitExit(60s);
    result.output = admin.Output();
    return result;
}

// The names on the board's first page, in rank order, each with its rank.
std::vector<std::pair<std::string, int>> Ranks(const json& page) {
    std::vector<std::pair<std::string, int>> ranks;
    for (const json& r : page["runs"]) ranks.emplace_back(r["name"], r["rank"]);
    return ranks;
}

TEST_P(BoardTest, AHiddenNameOrRunLeavesEveryReadAndComesBack) {
    Board board(database_, {"--workers", "1", "--runs-per-minute", "1000"});
    const std::string annId = IdOf(board.Send(Game().bytes, "Ann", kKeyA));
    const std::string bobId = IdOf(board.Send(EndedAt(Game().bytes, 150), "Bob", kKeyB));
    ASSERT_EQ(board.WaitChecked(annId)["status"], "listed") << board.Output();
    ASSERT_EQ(board.WaitChecked(bobId)["status"], "listed") << board.Output();
    using tRanks = std::vector<std::pair<std::string, int>>;
    const tRanks both = {{"Ann", 1}, {"Bob", 2}};
    EXPECT_EQ(Ranks(board.Settled("/api/board", 2)), both);

    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;
    } bad[] = {
        {"no reason", {"hide-name", "Ann"}, 2},
        {"a reason with a line break", {"hide-name", "Ann", "--reason", "a\nb"}, 2},
        {"not a name", {"hide-name", "<b>", "--reason", "x"}, 2},
        {"not a run id", {"hide-run", "../x", "--reason", "x"}, 2},
        {"no such run", {"hide-run", "0123456789abcdef", "--reason", "x"}, 1},
        {"not hidden", {"show-name", "Ann"}, 1},
        {"no key holds it", {"forget-key", "Nobody"}, 1},
        {"unknown", {"hide-everything"}, 2},
        {"backup of PostgreSQL", {"backup", TempDir() + "/pg.db"}, Postgres(GetParam()) ? 2 : 0},
        {"backup over the store itself", {"backup", database_.substr(7)}, 2},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Admin(database_, c.args).status, c.status);
    }

    // Hidden while the board serves: gone from every read within the page cache's second.
    const sAdmin hide = Admin(database_, {"hide-name", "ann", "--reason", "offensive name"});
    ASSERT_EQ(hide.status, 0) << hide.output;
    std::this_thread::sleep_for(1100ms);
    EXPECT_EQ(Ranks(board.Get("/api/board")), (tRanks{{"Bob", 1}})) << "the ranks close up";
    EXPECT_EQ(board.Get("/api/runs?name=Ann")["runs"].size(), 0u);
    board.Get("/api/runs/" + annId, 404);
    EXPECT_EQ(board.Client().Get(("/api/runs/" + annId + "/replay").c_str())->status, 404);
    EXPECT_EQ(board.Get("/api/runs/" + bobId)["rank"], 1);
    auto page = board.Client().Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->body.find("Ann"), std::string::npos);
    EXPECT_NE(page->body.find("Bob"), std::string::npos);
    // Its key still holds the name: a new run is taken, and stays hidden.
    const std::string annLater = IdOf(board.Send(EndedAt(Game().bytes, 200), "Ann", kKeyA));
    ASSERT_NE(annLater, "");
    EXPECT_EQ(Admin(database_, {"hide-name", "Ann", "--reason", "again"}).status, 0) << "already hidden";
    const sAdmin listed = Admin(database_, {"list-hidden"});
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.output.find("name\tann\t"), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find("\toffensive name"), std::string::npos) << listed.output;

    ASSERT_EQ(Admin(database_, {"show-name", "Ann"}).status, 0);
    std::this_thread::sleep_for(1100ms);
    EXPECT_EQ(Ranks(board.Get("/api/board")), both);
    EXPECT_EQ(board.Get("/api/runs?name=Ann")["runs"].size(), 2u);
    EXPECT_EQ(board.Client().Get(("/api/runs/" + annId + "/replay").c_str())->body, Game().bytes);

    // One run hidden: the name's next best takes its place.
    ASSERT_EQ(board.WaitChecked(annLater)["status"], "listed");
    ASSERT_EQ(Admin(database_, {"hide-run", annId, "--reason", "cheating suspected"}).status, 0);
    std::this_thread::sleep_for(1100ms);
    const json top = board.Get("/api/board");
    ASSERT_EQ(top["runs"].size(), 2u) << top.dump();
    const bool annFirst = top["runs"][0]["name"] == "Ann";
    EXPECT_EQ(top["runs"][annFirst ? 0 : 1]["id"], annLater);
    board.Get("/api/runs/" + annId, 404);
    EXPECT_EQ(board.Get("/api/runs?name=Ann")["runs"].size(), 1u);
    ASSERT_EQ(Admin(database_, {"show-run", annId}).status, 0);
    board.Get("/api/runs/" + annId);

    // A forgotten key: the name goes to the next key that sends under it.
    const std::string keyC = std::string(32, 'c');
    EXPECT_EQ(board.Send(EndedAt(Game().bytes, 210), "Bob", keyC)->status, 409);
    ASSERT_EQ(Admin(database_, {"forget-key", "Bob", "--reason", "lost key"}).status, 0);
    EXPECT_EQ(board.Send(EndedAt(Game().bytes, 210), "Bob", keyC)->status, 202);
    EXPECT_EQ(board.Send(EndedAt(Game().bytes, 220), "Bob", kKeyB)->status, 409);

    const sAdmin log = Admin(database_, {"log"});
    ASSERT_EQ(log.status, 0);
    std::vector<std::string> actions;
    std::istringstream lines(log.output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t a = line.find('\t');
        actions.push_back(line.substr(a + 1));
        EXPECT_EQ(line.substr(0, a).size(), 20u) << line;  // the time
    }
    const std::vector<std::string> expected = {"hide-name\tann\toffensive name", "show-name\tAnn\t",
                                               "hide-run\t" + annId + "\tcheating suspected", "show-run\t" + annId + "\t",
                                               "forget-key\tBob\tlost key"};
    EXPECT_EQ(actions, expected) << log.output;
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

// Every line of a metric's samples: "name{labels} value".
std::map<std::string, double> Samples(const std::string& text) {
    std::map<std::string, double> samples;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t space = line.rfind(' ');
        samples[line.substr(0, space)] = std::atof(line.c_str() + space + 1);
    }
    return samples;
}

// An IPv4 address of this machine that is not loopback; "" when it has none.
std::string OutsideAddress() {
    std::string found;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return "";
    for (ifaddrs* i = list; i && found.empty(); i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_LOOPBACK)) continue;
        char text[INET_ADDRSTRLEN];
        if (inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text)) found = text;
    }
    freeifaddrs(list);
    return found;
}

TEST_P(BoardTest, AroundAndThePeriodsLeaveHiddenNamesAndRuns) {
    Board board(database_, {"--workers", "0"});
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    const std::int64_t hourAgo = now - std::min<std::int64_t>(3600, now % 86400);  // today, whatever the hour
    // P100 to P111, 1000 down to 890, this hour; Me: 5000 long ago, 905 today.
    std::vector<sPlaced> runs;
    for (int i = 0; i < 12; ++i) runs.push_back({"P" + std::to_string(100 + i), 1000 - 10 * i, hourAgo});
    runs.push_back({"Me", 5000, 1000000});
    runs.push_back({"Me", 905, now});
    const std::vector<std::string> ids = Place(database_, runs);
    ASSERT_EQ(Admin(database_, {"hide-name", "p109", "--reason", "offensive name"}).status, 0);
    ASSERT_EQ(Admin(database_, {"hide-run", ids[12], "--reason", "cheating suspected"}).status, 0);
    std::this_thread::sleep_for(1100ms);  // pages read before are shared for a second

    // Me's 5000 is hidden: its best is 905 in every period; P109 is on no board.
    const std::vector<std::string> window = {"P107#8", "P108#9", "Me#10", "P110#11", "P111#12"};
    const struct {
        const char* query;
        std::vector<std::string> names;
        json rank;
    } cases[] = {
        {"around=Me", window, 10},
        {"around=Me&period=week", window, 10},
        {"around=Me&period=day", window, 10},
        {"around=P109", {}, nullptr},
        {"around=P109&period=week", {}, nullptr},
        {"around=P109&period=day", {}, nullptr},
        {"around=P110&period=day", {"P108#9", "Me#10", "P110#11", "P111#12"}, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const json page = board.Get(std::string("/api/board?") + c.query);
        EXPECT_EQ(Names(page), c.names) << page.dump();
        EXPECT_EQ(page["rank"], c.rank);
    }
    for (const char* period : {"all", "week", "day"}) {
        SCOPED_TRACE(period);
        const json page = board.Get(std::string("/api/board?limit=100&period=") + period);
        ASSERT_EQ(page["runs"].size(), 12u) << page.dump();
        for (const json& r : page["runs"]) {
            EXPECT_NE(r["name"], "P109");
            EXPECT_NE(r["total"], 5000);
        }
        EXPECT_EQ(Names(board.Get(std::string("/api/board?limit=1&offset=9&period=") + period)),
                  std::vector<std::string>{"Me#10"});
    }
}

TEST_P(BoardTest, MetricsCountListedRefusedAndLimitedRunsForLoopbackOnly) {
    const std::string outside = OutsideAddress();
    std::vector<std::string> options = {"--workers", "1", "--runs-per-minute", "2"};
    if (!outside.empty()) options.insert(options.end(), {"--metrics-from", "192.0.2.1"});
    Board board(database_, options, outside.empty() ? "127.0.0.1" : "0.0.0.0");
    sReplay otherVersion = Decode(Game().bytes);
    otherVersion.gameVersion = "0.0.1";
    const std::string listed = IdOf(board.Send(Game().bytes, "Metra", kKeyA));
    const std::string refused = IdOf(board.Send(EncodeReplay(otherVersion), "Metra", kKeyA));
    ASSERT_NE(listed, "");
    ASSERT_NE(refused, "");
    EXPECT_EQ(board.Send(EndedAt(Game().bytes, 150), "Metra", kKeyA)->status, 429);
    EXPECT_EQ(board.WaitChecked(listed)["status"], "listed");
    EXPECT_EQ(board.WaitChecked(refused)["status"], "refused");

    auto res = board.Client().Get("/metrics");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(res->get_header_value("Content-Type").rfind("text/plain; version=0.0.4", 0), 0u);
    const std::string path = TempDir() + "/metrics.txt";
    WriteFile(path, res->body);
    int status = -1;
    const std::string lint = Shell("promtool check metrics < " + path + " 2>&1", &status);
    EXPECT_EQ(status, 0) << lint << res->body;

    std::map<std::string, double> m = Samples(res->body);
    const struct {
        const char* sample;
        double value;
    } expected[] = {
        {"glowchain_board_runs_received_total{answer=\"accepted\"}", 2},
        {"glowchain_board_runs_received_total{answer=\"again\"}", 0},
        {"glowchain_board_runs_received_total{answer=\"refused_request\"}", 0},
        {"glowchain_board_runs_received_total{answer=\"limited\"}", 1},
        {"glowchain_board_runs_checked_total{verdict=\"listed\"}", 1},
        {"glowchain_board_runs_checked_total{verdict=\"refused\"}", 1},
        {"glowchain_board_runs_checked_total{verdict=\"retried\"}", 0},
        {"glowchain_board_check_cpu_seconds_count", 2},
        {"glowchain_board_pending_runs", 0},
        {"glowchain_board_oldest_pending_seconds", 0},
        {"glowchain_board_http_requests_total{route=\"post_runs\",status=\"202\"}", 2},
        {"glowchain_board_http_requests_total{route=\"post_runs\",status=\"429\"}", 1},
        {"glowchain_board_http_request_seconds_count{route=\"post_runs\"}", 3},
        {"glowchain_board_store_errors_total", 0},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.sample);
        ASSERT_TRUE(m.count(e.sample)) << res->body;
        EXPECT_EQ(m[e.sample], e.value);
    }
    EXPECT_GT(m["glowchain_board_check_cpu_seconds_sum"], 0);
    EXPECT_GE(m["glowchain_board_open_connections"], 1) << "this request's own";
    EXPECT_GE(m["glowchain_board_http_requests_total{route=\"run\",status=\"200\"}"], 2);

    // Through a proxy on this machine, and from another address: refused.
    auto proxied = board.Client().Get("/metrics", {{"X-Forwarded-For", "198.51.100.4"}});
    ASSERT_TRUE(proxied);
    EXPECT_EQ(proxied->status, 403);
    if (!outside.empty()) {
        httplib::Client c(outside, board.port());
        auto far = c.Get("/metrics");
        ASSERT_TRUE(far);
        EXPECT_EQ(far->status, 403) << far->body;
        EXPECT_EQ(board.Client().Get("/api/board")->status, 200);
        Board named(database_, {"--workers", "0", "--metrics-from", outside}, "0.0.0.0");
        httplib::Client d(outside, named.port());
        auto allowed = d.Get("/metrics");
        ASSERT_TRUE(allowed);
        EXPECT_EQ(allowed->status, 200);
    } else {
        std::cout << "no address but loopback here: the outside client is left out" << std::endl;
    }

    // The log: key=value lines with ids, verdicts, seconds and addresses; no name, no key.
    const std::string out = board.Output();
    EXPECT_NE(out.find("event=run_received run=" + listed + " answer=accepted address=127.0.0.1"), std::string::npos) << out;
    EXPECT_NE(out.find("event=run_received answer=limited address=127.0.0.1"), std::string::npos) << out;
    EXPECT_NE(out.find("event=checked worker=0 run=" + listed + " verdict=listed"), std::string::npos) << out;
    EXPECT_NE(out.find("event=checked worker=0 run=" + refused + " verdict=refused"), std::string::npos) << out;
    EXPECT_EQ(out.find("Metra"), std::string::npos) << out;
    EXPECT_EQ(out.find(kKeyA), std::string::npos) << out;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.rfind("glowchain-board: event=", 0), 0u) << line;
}

TEST_P(BoardTest, ABackupTakenWhileRunsComeInRestoresEveryRunListedBefore) {
    if (Postgres(GetParam())) GTEST_SKIP() << "PostgreSQL is backed up with pg_dump";
    Board board(database_, {"--workers", "1", "--runs-per-minute", "100000"});
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Runs listed before the backup begins.
        std::map<std::string, long> listedBefore;
        for (int i = 0; i < 3; ++i) {
            const std::string id =
                IdOf(board.Send(EndedAt(Game().bytes, 100 + 30 * round + 7 * i), "Early" + std::to_string(i),
                                kKeyA.substr(0, 31) + static_cast<char>('a' + i)));
            ASSERT_NE(id, "");
            listedBefore[id] = 0;
        }
        for (auto& [id, total] : listedBefore) {
            const json run = board.WaitChecked(id);
            ASSERT_EQ(run["status"], "listed") << run.dump();
            total = run["total"];
        }
        // More runs come in all the while the backup is taken.
        std::atomic<bool> stop{false};
        std::atomic<int> sentDuring{0};
        std::thread sender([&] {
            for (std::uint32_t frame = 300 + 100 * static_cast<std::uint32_t>(round); !stop; ++frame) {
                auto res = board.Send(EndedAt(Game().bytes, frame), "Late", kKeyB);
                if (res && res->status == 202) ++sentDuring;
                std::this_thread::sleep_for(20ms);
            }
        });
        while (sentDuring < 2) std::this_thread::sleep_for(10ms);
        const std::string copy = TempDir() + "/backup" + std::to_string(round) + ".db";
        const sAdmin backup = Admin(database_, {"backup", copy});
        stop = true;
        sender.join();
        ASSERT_EQ(backup.status, 0) << backup.output;
        EXPECT_FALSE(std::ifstream(copy + ".partial").good());
        EXPECT_FALSE(std::ifstream(copy + "-wal").good()) << "the copy stands alone";

        // Restored: a board on the copy alone.
        const std::string restored = TempDir() + "/restored" + std::to_string(round) + ".db";
        WriteFile(restored, ReadWholeFile(copy));
        Board again("sqlite:" + restored, {"--workers", "0"});
        for (const auto& [id, total] : listedBefore) {
            const json run = again.Get("/api/runs/" + id);
            EXPECT_EQ(run["status"], "listed") << id;
            EXPECT_EQ(run["total"], total) << id;
        }
        EXPECT_EQ(again.Stop(), 0) << again.Output();
    }
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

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
        {"a pause of 100 paused frames of a second each", WithFramesAfter(bytes, 100, 1000, true), 202},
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
    Board board(database_, {"--workers", "1", "--checker", script});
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

// A game long enough to have an opening and a tail beyond it.
const sRecorded& LongGame() {
    static const sRecorded game = Record(36);
    return game;
}

// The same frames encoded otherwise: the first run of equal frames as two runs.
std::string RunSplit(const std::string& bytes) {
    sReplay replay = Decode(bytes);
    const std::string& f = replay.frames;
    std::string out;
    bool split = false;
    for (std::size_t at = 0; at < f.size();) {
        const std::uint8_t tag = static_cast<std::uint8_t>(f[at]);
        if ((tag & 0x80) && (tag & 0x7f) > 0 && !split) {
            // (tag & 0x7f) + 1 frames as one and (tag & 0x7f).
            out.push_back(static_cast<char>(0x80));
            out.push_back(static_cast<char>(0x80 | ((tag & 0x7f) - 1)));
            split = true;
            ++at;
            continue;
        }
        std::size_t end = at + 1;
        if (!(tag & 0x80)) {
            auto varint = [&] {
                while (end < f.size() && (static_cast<std::uint8_t>(f[end]) & 0x80)) ++end;
                ++end;
            };
            if (tag & 1) varint();
            if (tag & 2) ++end;
            if (tag & 4) varint();
            if (tag & 8) varint();
            if (tag & 16) ++end;
            if (tag & 32) { varint(); varint(); }
            if (tag & 64) { varint(); varint(); }
        }
        out.append(f, at, end - at);
        at = end;
    }
    EXPECT_TRUE(split);
    replay.frames = out;
    return EncodeReplay(replay);
}

std::string Stripped(const std::string& bytes) {
    sReplay replay = Decode(bytes);
    replay.checks.clear();
    return EncodeReplay(replay);
}

// The pad's aim speed, which the world reads only while the pad aims, set in
// every frame where it does not.
std::string IdleInputsChanged(const std::string& bytes) {
    sReplay replay = Decode(bytes);
    cReplayFrameReader reader(replay.frames);
    cReplayFrameWriter writer;
    sReplayFrame frame;
    while (reader.Next(frame)) {
        if (!frame.aimByPad) frame.padAimSpeedX = 0.25f;
        writer.Add(frame);
    }
    replay.frames = writer.Bytes();
    return EncodeReplay(replay);
}

TEST_P(BoardTest, ARunIsItsPlayNotItsBytes) {
    Board board(database_, {"--workers", "1", "--runs-per-minute", "1000"});
    const std::string& bytes = LongGame().bytes;
    ASSERT_GT(PlaySeconds(bytes), 32);
    const std::string id = IdOf(board.Send(bytes, "Ann", kKeyA));
    ASSERT_NE(id, "");
    ASSERT_EQ(board.WaitChecked(id)["status"], "listed") << board.Output();

    const sReplay replay = Decode(bytes);
    const struct {
        const char* what;
        std::string body;
    } variants[] = {
        {"re-encoded: a run of equal frames as two", RunSplit(bytes)},
        {"its digests stripped", Stripped(bytes)},
        {"cut 60 frames short", EndedAt(bytes, replay.frameCount - 61)},
        {"inputs changed where the world stays the same", IdleInputsChanged(bytes)},
    };
    // Unchanged: known by its bytes at once.
    auto same = board.Send(bytes, "Bob", kKeyB);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->status, 409);
    EXPECT_NE(same->body.find("this run is another player's run"), std::string::npos) << same->body;
    for (const auto& v : variants) {
        ASSERT_NE(v.body, bytes) << v.what;
        const std::string other = IdOf(board.Send(v.body, "Bob", kKeyB));
        ASSERT_NE(other, "") << v.what;
        const json run = board.WaitChecked(other);
        EXPECT_EQ(run["status"], "refused") << v.what << ": " << run.dump();
        EXPECT_EQ(run.value("reason", ""), "this run is another player's run") << v.what;
    }
    // The owner sending it again, otherwise encoded or cut: the run already
    // listed, under its own id.
    for (const std::string& body : {RunSplit(Stripped(bytes)), EndedAt(bytes, replay.frameCount - 31)}) {
        const std::string again = IdOf(board.Send(body, "Ann", kKeyA));
        ASSERT_NE(again, "");
        const json mine = board.WaitChecked(again);
        EXPECT_EQ(mine["id"], id) << mine.dump();
        EXPECT_EQ(mine["status"], "listed");
    }
    EXPECT_EQ(board.Settled("/api/board", 1)["runs"].size(), 1u);
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

// The run ids in the order a board's log says it began checking them.
std::vector<std::string> CheckOrder(const std::string& log) {
    std::vector<std::string> ids;
    const std::string mark = "event=check_started worker=0 run=";
    for (std::size_t at = 0; (at = log.find(mark, at)) != std::string::npos; at += mark.size())
        ids.push_back(log.substr(at + mark.size(), kRunIdLength));
    return ids;
}

TEST_P(BoardTest, PendingRunsAreTakenInTurnBoundedPerKeyAndAddressAndRefusedReplaysGoAfterADay) {
    const std::string& bytes = Game().bytes;
    std::vector<std::string> annIds;
    std::string bobId, refusedId;
    {
        // Nothing checks here: the runs wait.
        Board board(database_, {"--workers", "0", "--runs-per-minute", "1000"});
        for (int i = 0; i < kPendingPerKey; ++i) {
            annIds.push_back(IdOf(board.Send(EndedAt(bytes, 100 + i), "Ann", kKeyA)));
            ASSERT_NE(annIds.back(), "") << i;
        }
        auto sixth = board.Send(EndedAt(bytes, 200), "Ann", kKeyA);
        ASSERT_TRUE(sixth);
        EXPECT_EQ(sixth->status, 429) << sixth->body;
        EXPECT_EQ(sixth->get_header_value("Retry-After"), std::to_string(kPendingRetryAfterSeconds));
        bobId = IdOf(board.Send(EndedAt(bytes, 300), "Bob", kKeyB));
        ASSERT_NE(bobId, "");
        // A replay the check refuses: its last digest changed.
        sReplay spoiled = Decode(EndedAt(bytes, 250));
        spoiled.checks.back().digest ^= 1;
        refusedId = IdOf(board.Send(EncodeReplay(spoiled), "Cy", "c0ffee" + kKeyA.substr(6)));
        ASSERT_NE(refusedId, "");
        // Up to 20 from one address, whatever the keys.
        int answered = 7;
        for (int k = 0; answered < kPendingPerAddress; ++k) {
            char key[40];
            std::snprintf(key, sizeof key, "%032x", 0xabc000 + k);
            for (int i = 0; i < 2 && answered < kPendingPerAddress; ++i, ++answered)
                ASSERT_NE(IdOf(board.Send(EndedAt(bytes, 400 + 2 * k + i), "Many" + std::to_string(k), key)), "");
        }
        auto full = board.Send(EndedAt(bytes, 500), "Dee", "dee0" + kKeyB.substr(4));
        ASSERT_TRUE(full);
        EXPECT_EQ(full->status, 429) << full->body;
        EXPECT_NE(full->body.find("address"), std::string::npos) << full->body;
        EXPECT_EQ(board.Stop(), 0);
    }
    {
        Board board(database_, {"--workers", "1", "--runs-per-minute", "1000"});
        ASSERT_EQ(board.WaitChecked(annIds.back())["status"], "listed") << board.Output();
        ASSERT_EQ(board.WaitChecked(refusedId)["status"], "refused") << board.Output();
        const std::vector<std::string> order = CheckOrder(board.Output());
        ASSERT_GE(order.size(), 3u) << board.Output();
        // Ann's first, then the other keys' first before Ann's second.
        EXPECT_EQ(order[0], annIds[0]);
        const auto at = [&](const std::string& id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
        EXPECT_LT(at(bobId), at(annIds[1]));
        EXPECT_LT(at(refusedId), at(annIds[1]));
        auto kept = board.Client().Get(("/api/runs/" + refusedId + "/replay").c_str());
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->status, 200) << "refused, but not a day ago";
        EXPECT_EQ(board.Stop(), 0);
    }
    // A day after its verdict its bytes go, at the board's next start; the refusal stays.
    ExecSql(database_, "UPDATE runs SET checked = 1 WHERE id = '" + refusedId + "'");
    Board board(database_, {"--workers", "1", "--runs-per-minute", "1000"});
    auto gone = board.Client().Get(("/api/runs/" + refusedId + "/replay").c_str());
    for (int i = 0; i < 50 && gone && gone->status == 200; ++i) {
        std::this_thread::sleep_for(100ms);
        gone = board.Client().Get(("/api/runs/" + refusedId + "/replay").c_str());
    }
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->status, 410) << gone->body;
    const json refused = board.Get("/api/runs/" + refusedId);
    EXPECT_EQ(refused["status"], "refused");
    EXPECT_NE(refused.value("reason", "").find("diverged"), std::string::npos) << refused.dump();
    auto listed = board.Client().Get(("/api/runs/" + annIds[0] + "/replay").c_str());
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->status, 200);
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

TEST_P(BoardTest, ANameThatLooksLikeAnotherKeysIsTakenAndAKeyHoldsThreeNames) {
    Board board(database_, {"--workers", "1", "--runs-per-minute", "1000"});
    const std::string& bytes = Game().bytes;
    int frame = 100;
    auto send = [&](const std::string& name, const std::string& key) {
        return board.Send(EndedAt(bytes, static_cast<std::uint32_t>(frame++)), name, key);
    };
    ASSERT_EQ(send("Alice", kKeyA)->status, 202);
    ASSERT_EQ(send("Ca rol", kKeyA)->status, 202);
    const struct {
        const char* name;
        int status;
        const char* says;
    } cases[] = {
        {"AIice", 409, "held by another key"},  // capital i
        {"A1ice", 409, "held by another key"},
        {"ALICE", 409, "held by another key"},
        {"Ca-rol", 409, "held by another key"},
        {"Ca_.rol", 409, "held by another key"},
        {"Ca  rol", 400, "X-Glowchain-Name"},  // (HTTP trims a header's ends itself)
        {"Bob", 202, ""},
    };
    for (const auto& c : cases) {
        auto res = send(c.name, kKeyB);
        ASSERT_TRUE(res) << c.name;
        EXPECT_EQ(res->status, c.status) << c.name << ": " << res->body;
        EXPECT_NE(res->body.find(c.says), std::string::npos) << c.name << ": " << res->body;
    }
    // The owner may hold a look-alike of its own, up to three names.
    EXPECT_EQ(send("AIice", kKeyA)->status, 202);
    auto fourth = send("Dora", kKeyA);
    ASSERT_TRUE(fourth);
    EXPECT_EQ(fourth->status, 409) << fourth->body;
    EXPECT_EQ(json::parse(fourth->body)["error"], "this key holds 3 names already; send under one of them");
    // Its names still take its runs; the refused name was not kept for it.
    EXPECT_EQ(send("Alice", kKeyA)->status, 202);
    EXPECT_EQ(send("Dora", kKeyB)->status, 202);
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

TEST_P(BoardTest, OnlyTheWorkerHoldingARunsLeaseFinishesIt) {
    // A check that takes longer than its lease: another worker takes the run.
    const std::string slow = HelperChecker("slower-check-" + GetParam(), std::string("delay 4 ") + GLOWCHAIN_BINARY);
    Board late(database_, {"--workers", "1", "--checker", slow, "--lease-seconds", "1"});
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

TEST_P(BoardTest, ACheckerCanNeitherCreateAProcessNorWriteOutsideItsFolder) {
    // What it must not write: the board's SQLite file, or a file of the board's beside it.
    const std::string target = Postgres(GetParam()) ? TempDir() + "/board-file" : database_.substr(7);
    if (Postgres(GetParam())) WriteFile(target, "kept");
    const std::string probe = HelperChecker("probe-check-" + GetParam(), "probe " + target);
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

    Board board(database_, {"--workers", "1", "--checker", probe});
    EXPECT_FALSE(fs::exists(stale)) << board.Output();
    EXPECT_TRUE(fs::exists(live));
    fs::remove_all(live);
    const std::string id = IdOf(board.Send(Game().bytes, "Ann", kKeyA));
    ASSERT_NE(id, "");
    const json run = board.WaitChecked(id);
    ASSERT_EQ(run["status"], "listed") << run.dump() << board.Output();
    EXPECT_EQ(run["cleared"], 1) << "the probe could not write in its own folder";
    const long total = run["total"];
    EXPECT_EQ(total & 1, 0) << "the checker created a process";
    if (WritesConfined()) {
        EXPECT_EQ(total & 2, 0) << "the checker opened " << target << " for writing";
    } else {
        std::cout << "no Landlock in this kernel: writes outside the check's folder not confined" << std::endl;
    }
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

INSTANTIATE_TEST_SUITE_P(Stores, BoardTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace

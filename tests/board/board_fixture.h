// The world board's tests share this: the real glowchain-board over loopback
// on its own store, real games of the steady player, runs placed straight
// into the store, and the admin commands. Every BoardTest runs on SQLite and
// on PostgreSQL (board_fixture.cpp instantiates them).
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "saves/replay_file.h"
#include "tools/fixtures/board_support.h"
#include "tests/support/files.h"
#include "tests/support/game_process.h"

using namespace std::chrono_literals;
using nlohmann::json;

inline const std::string kKeyA = "0123456789abcdef0123456789abcdef";
inline const std::string kKeyB = "fedcba9876543210fedcba9876543210";

// A game of the steady player, ended with Escape after the seconds given.
struct sRecorded {
    std::string bytes;
    long total = -1;  // the score of the level reached, as autoplay's last line says
};
sRecorded Record(int seconds);
sReplay Decode(const std::string& bytes);
int PlaySeconds(const std::string& bytes);
// Short real games, recorded once for every test.
const sRecorded& Game();
// A game worth more than the copy rule's floor (board/copies.h).
const sRecorded& LongGame();
// The test checker (check_helper.cpp) under a name of its own, doing what conf says.
std::string HelperChecker(const std::string& name, const std::string& conf);
// What a board started with a test checker lets the check read beside the
// game: the checkers' folder (their .conf files) and the game it runs.
std::vector<std::string> HelperCheckerReads();
// The game's check, started after a pause (a checker may create no process,
// so no shell script sleeps): slow enough that a worker can be killed in the
// middle of one.
const std::string& SlowChecker();
inline bool Postgres(const std::string& kind) { return kind == "postgresql"; }
// A Wednesday, 2026-12-16 12:00 UTC: its day and its week start apart.
constexpr std::int64_t kWednesdayNoon = 1797422400;
// The board's process with its clock standing at unixSeconds as it starts.
inline std::vector<std::string> ClockAt(std::int64_t unixSeconds) {
    return {"GLOWCHAIN_BOARD_TEST_NOW=" + std::to_string(unixSeconds)};
}
// Runs one statement on the store directly, as another program on the same database could.
void ExecSql(const std::string& url, const std::string& sql);

class Board {
public:
    // env: NAME=VALUE pairs for the board's process.
    Board(const std::string& database, std::vector<std::string> extra = {}, const std::string& host = "127.0.0.1",
          std::vector<std::string> env = {})
        : database_(database), env_(std::move(env)) {
        port_ = FreePort();
        std::vector<std::string> command = {BOARD_BINARY, "--listen", host + ":" + std::to_string(port_),
                                            "--database", database_, "--game", GLOWCHAIN_GAME_DIR,
                                            "--check-seconds", "20"};
        command.insert(command.end(), extra.begin(), extra.end());
        command_ = command;
        Start();
    }
    void Start() {
        process_ = std::make_unique<GameProcess>(TempDir(), env_, command_);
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
    pid_t pid() const { return process_->pid(); }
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
    std::vector<std::string> env_;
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
            ExecSql(database_, "DROP TABLE IF EXISTS curves, play_bands, plays, name_rule, refused_kept, refused_bytes, senders, starts, board_secret, best, audit, hidden_runs, hidden_names, replays, runs, players, board_schema");
        } else {
            database_ = "sqlite:" + TempDir() + "/board.db";
        }
        ASSERT_FALSE(Game().bytes.empty());
    }
    std::string database_;
};


// The run's id from a 202 answer; "" for any other.
std::string IdOf(const httplib::Result& res);

// A listed run written straight into the store: reads need no checks. Each
// name's best is kept in best as the board keeps it. The runs' ids, in order.
struct sPlaced {
    std::string name;
    long total;
    std::int64_t submitted;
    const char* status = "listed";
};
std::vector<std::string> Place(const std::string& database, const std::vector<sPlaced>& runs);
// The names of a page's rows, each as NAME#RANK.
std::vector<std::string> Names(const json& page);

struct sAdmin {
    int status = -1;
    std::string output;
};
sAdmin Admin(const std::string& database, std::vector<std::string> args);
// The names on the board's first page, in rank order, each with its rank.
std::vector<std::pair<std::string, int>> Ranks(const json& page);

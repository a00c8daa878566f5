// The e2e tests against a real world board share this: glowchain-board on
// loopback with its own database, the real game started with a player's own
// folders, played, ended and its run found on the board.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "tools/fixtures/board_support.h"
#include "tests/support/files.h"
#include "tests/support/game_process.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;


// A board that takes connections and never answers them, on loopback for as
// long as it lives; url() is "" when it could not listen.
class HangingBoard {
public:
    HangingBoard() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // Connections complete in the backlog and wait there unanswered.
        if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 && listen(fd_, 16) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            url_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }
    ~HangingBoard() {
        if (fd_ >= 0) close(fd_);
    }
    HangingBoard(const HangingBoard&) = delete;
    HangingBoard& operator=(const HangingBoard&) = delete;
    const std::string& url() const { return url_; }

private:
    int fd_ = -1;
    std::string url_;
};

// The board's id of the run from "board: sent <id> to <URL>"; "" when absent.
inline std::string SentId(const std::string& output, const std::string& url) {
    std::smatch m;
    const std::regex line("board: sent ([^ \n]+) to " + std::regex_replace(url, std::regex(R"([.:/])"), R"(\$&)"));
    return std::regex_search(output, m, line) ? m[1].str() : std::string();
}

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = TempDir();
        port_ = FreePort();
        url_ = "http://127.0.0.1:" + std::to_string(port_);
        // The check needs no display, and may create no process: the game itself.
        checker_ = GLOWCHAIN_BINARY;
        StartBoard();
        player_ = {"XDG_DATA_HOME=" + root_ + "/player/data", "XDG_CONFIG_HOME=" + root_ + "/player/config"};
    }
    void StartBoard() {
        std::vector<std::string> command = {GLOWCHAIN_BOARD_BINARY, "--listen", "127.0.0.1:" + std::to_string(port_),
                                     "--database", "sqlite:" + root_ + "/board.db", "--game", GLOWCHAIN_GAME_DIR,
                                     "--checker", checker_, "--workers", "1"};
        command.insert(command.end(), boardExtra_.begin(), boardExtra_.end());
        board_ = std::make_unique<GameProcess>(MakeGameDir(false), boardEnv_, command);
        ASSERT_TRUE(board_->WaitForOutput("event=listening ", 20s)) << board_->Output();
    }
    void StopBoard() {
        kill(board_->pid(), SIGTERM);
        EXPECT_EQ(board_->WaitExit(20s), 0) << board_->Output();
    }
    std::unique_ptr<GameProcess> StartGame(const std::vector<std::string>& args, const std::vector<std::string>& env) {
        std::vector<std::string> command = {GLOWCHAIN_BINARY};
        command.insert(command.end(), args.begin(), args.end());
        auto game = std::make_unique<GameProcess>(MakeGameDir(true), env, command);
        EXPECT_NE(game->WaitForWindow(30s), "") << game->Output();
        return game;
    }
    // The click on the splash screen (again in a corner, should a long first
    // frame miss it), then a sweep that may score.
    void Play(GameProcess& game) {
        std::this_thread::sleep_for(800ms);
        game.MouseMove(1000, 20);
        for (int i = 0; i < 3; ++i) {
            game.Click();
            std::this_thread::sleep_for(400ms);
        }
        SweepArena(game, [] { return false; });
    }
    // Escape; how long the game took to end after it.
    std::chrono::steady_clock::duration Escape(GameProcess& game) {
        game.MouseMove(1000, 20);  // the window under the pointer has the keys
        game.KeyDown("Escape");
        std::this_thread::sleep_for(300ms);
        const auto start = std::chrono::steady_clock::now();
        game.KeyUp("Escape");
        // Long: quitting flushes the player's files, slow on a machine busy writing.
        EXPECT_EQ(game.WaitExit(60s), 0) << game.Output();
        return std::chrono::steady_clock::now() - start;
    }
    // A board busy with a check may answer late: asked again a few times.
    json Get(const std::string& path) {
        httplib::Client client("127.0.0.1", port_);
        client.set_read_timeout(10, 0);
        std::string why;
        for (int i = 0; i < 10; ++i) {
            auto res = client.Get(path.c_str());
            if (res && res->status == 200) return json::parse(res->body, nullptr, false);
            why = res ? std::to_string(res->status) + " " + res->body : "no answer";
            std::this_thread::sleep_for(500ms);
        }
        ADD_FAILURE() << path << ": " << why << "\n" << board_->Output();
        return json();
    }
    // The run as the board lists it, once its check is done.
    json Checked(const std::string& id) {
        for (int i = 0; i < 240; ++i) {
            json run = Get("/api/runs/" + id);
            if (run.is_object() && run.value("status", "") != "pending") return run;
            std::this_thread::sleep_for(500ms);
        }
        return json();
    }
    std::string Outbox() const { return root_ + "/player/data/glowchain/outbox"; }

    // Played with the board at url: the id of the run it sent, at once or at the next start.
    std::string PlayAndSend(const std::string& url, const std::string& name, const std::vector<std::string>& env,
                            std::string& out) {
        auto game = StartGame({"--board", url, "--name", name}, env);
        Play(*game);
        Escape(*game);
        out = game->Output();
        std::string id = SentId(out, url);
        if (id.empty()) {
            // A machine too busy to finish the send in the moment quitting allows:
            // the run waits, and goes with the next start.
            EXPECT_NE(out.find("board: " + url + " not reached (the game ended first), the run waits"),
                      std::string::npos)
                << out;
            auto next = StartGame({}, env);
            EXPECT_TRUE(next->WaitForOutput("board: sent ", 20s)) << next->Output();
            id = SentId(next->Output(), url);
            Escape(*next);
        }
        return id;
    }

    std::string root_, url_, checker_;
    std::vector<std::string> boardExtra_;
    std::vector<std::string> boardEnv_;  // NAME=VALUE for the board's process (its test clock)
    int port_ = 0;
    std::unique_ptr<GameProcess> board_;
    std::vector<std::string> player_;
};

// The total of the game's result line, -1 when there is none.
inline int ResultTotal(const std::string& output) {
    std::smatch m;
    static const std::regex line(R"(result: level \d+ cleared \d+ total (-?\d+) rank \d+)");
    return std::regex_search(output, m, line) ? std::stoi(m[1]) : -1;
}


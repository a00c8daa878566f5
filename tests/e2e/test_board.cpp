// Runs reaching a real world board from the real game: glowchain-board on
// loopback with its own database, the game played under the test X server
// with --board and --name, the board stopped and started again, and a name
// the board already gave to another player.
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

#include "tests/board/board_support.h"
#include "tests/support/files.h"
#include "tests/support/game_process.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

namespace {

// The board's id of the run from "board: sent <id> to <URL>"; "" when absent.
std::string SentId(const std::string& output, const std::string& url) {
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
        checker_ = root_ + "/checker.sh";
        WriteFile(checker_, "#!/bin/sh\nexec " GLOWCHAIN_BINARY " \"$@\"\n");
        fs::permissions(checker_, fs::perms::owner_all);
        StartBoard();
        player_ = {"XDG_DATA_HOME=" + root_ + "/player/data", "XDG_CONFIG_HOME=" + root_ + "/player/config"};
    }
    void StartBoard() {
        std::vector<std::string> command = {GLOWCHAIN_BOARD_BINARY, "--listen", "127.0.0.1:" + std::to_string(port_),
                                     "--database", "sqlite:" + root_ + "/board.db", "--game", GLOWCHAIN_GAME_DIR,
                                     "--checker", checker_, "--workers", "1"};
        command.insert(command.end(), boardExtra_.begin(), boardExtra_.end());
        board_ = std::make_unique<GameProcess>(MakeGameDir(false), std::vector<std::string>{}, command);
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
        EXPECT_EQ(game.WaitExit(15s), 0) << game.Output();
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
    int port_ = 0;
    std::unique_ptr<GameProcess> board_;
    std::vector<std::string> player_;
};

// The total of the game's result line, -1 when there is none.
int ResultTotal(const std::string& output) {
    std::smatch m;
    static const std::regex line(R"(result: level \d+ cleared \d+ total (-?\d+) rank \d+)");
    return std::regex_search(output, m, line) ? std::stoi(m[1]) : -1;
}

}  // namespace

TEST_F(BoardTest, AGamePlayedWithABoardIsListedUnderItsNameWithItsTotal) {
    std::string out;
    const std::string id = PlayAndSend(url_, "Desk Player", player_, out);
    ASSERT_NE(id, "") << out;
    const json run = Checked(id);
    ASSERT_TRUE(run.is_object()) << board_->Output();
    EXPECT_EQ(run.value("status", ""), "listed") << run.dump() << board_->Output();
    EXPECT_EQ(run.value("name", ""), "Desk Player");
    EXPECT_EQ(run.value("total", -99999), ResultTotal(out)) << out;
    const json board = Get("/api/board?limit=10");
    ASSERT_TRUE(board.is_object());
    ASSERT_EQ(board["runs"].size(), 1u) << board.dump();
    EXPECT_EQ(board["runs"][0].value("id", ""), id);
    // Kept in the settings: the next start sends without being told again.
    EXPECT_NE(ReadWholeFile(root_ + "/player/config/glowchain/settings.txt")
                  .find("board " + url_ + "\nname Desk Player\n"),
              std::string::npos);
    EXPECT_TRUE(fs::is_empty(Outbox()));
}

// The board behind nginx with TLS (the site shipped in packaging/), a
// throw-away authority given to the game as curl takes it: the run goes over
// https and the board counts it under the player's address, not the proxy's.
TEST_F(BoardTest, AGameSendsOverTlsThroughTheShippedFrontAndCountsAsItsPlayer) {
    if (access("/usr/sbin/nginx", X_OK) != 0) GTEST_SKIP() << "nginx is not installed (./setup.sh test)";
    // The proxy reaches the board from an address of its own on loopback.
    StopBoard();
    boardExtra_ = {"--trusted-proxy", "127.0.0.2"};
    StartBoard();
    const std::string cert = root_ + "/tls.pem", key = root_ + "/tls.key";
    int status = -1;
    Shell("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1"
          " -keyout " + key + " -out " + cert + " 2>&1", &status);
    ASSERT_EQ(status, 0);
    const int tlsPort = FreePort();
    std::string site = ReadWholeFile(GLOWCHAIN_SOURCE_DIR "/packaging/glowchain-board.nginx");
    site = std::regex_replace(site, std::regex(R"(listen \[::\]:443 ssl;\n)"), "");
    site = std::regex_replace(site, std::regex("listen 443 ssl;"), "listen 127.0.0.1:" + std::to_string(tlsPort) + " ssl;");
    site = std::regex_replace(site, std::regex("ssl_certificate /[^;]*;"), "ssl_certificate " + cert + ";");
    site = std::regex_replace(site, std::regex("ssl_certificate_key /[^;]*;"), "ssl_certificate_key " + key + ";");
    site = std::regex_replace(site, std::regex(R"(proxy_pass http://127\.0\.0\.1:8090;)"),
                              "proxy_pass http://127.0.0.1:" + std::to_string(port_) + "; proxy_bind 127.0.0.2;");
    ASSERT_NE(site.find(std::to_string(port_)), std::string::npos) << site;
    WriteFile(root_ + "/site.conf", site);
    const std::string temp = root_ + "/nginx";
    fs::create_directories(temp);
    WriteFile(root_ + "/nginx.conf", "daemon off; master_process off; worker_processes 1; pid " + temp +
                                         "/nginx.pid; error_log stderr;\nevents { worker_connections 64; }\n"
                                         "http { access_log off; client_body_temp_path " + temp + "/body; proxy_temp_path " +
                                         temp + "/proxy; fastcgi_temp_path " + temp + "/fcgi; uwsgi_temp_path " + temp +
                                         "/uwsgi; scgi_temp_path " + temp + "/scgi; include " + root_ + "/site.conf; }\n");
    GameProcess nginx(temp, {}, {"/usr/sbin/nginx", "-e", "stderr", "-p", temp, "-c", root_ + "/nginx.conf"});
    const std::string url = "https://127.0.0.1:" + std::to_string(tlsPort);
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(tlsPort));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        up = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        if (!up) std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(up) << nginx.Output();

    std::vector<std::string> env = player_;
    env.push_back("CURL_CA_BUNDLE=" + cert);
    std::string out;
    const std::string id = PlayAndSend(url, "Tls Player", env, out);
    ASSERT_NE(id, "") << out << nginx.Output();
    const json run = Checked(id);
    EXPECT_EQ(run.value("status", ""), "listed") << run.dump() << board_->Output();
    EXPECT_EQ(run.value("name", ""), "Tls Player");
    EXPECT_NE(board_->Output().find("answer=accepted address=127.0.0.1\n"), std::string::npos) << board_->Output();
    EXPECT_EQ(board_->Output().find("address=127.0.0.2"), std::string::npos) << board_->Output();
    kill(nginx.pid(), SIGTERM);
    nginx.WaitExit(10s);
}

// With the board stopped the game still quits at once and keeps the run; the
// next start sends it. Twice, since quitting races with the send.
TEST_F(BoardTest, AStoppedBoardNeverHoldsUpQuittingAndTheRunGoesAtTheNextStart) {
    StopBoard();
    for (int round = 0; round < 2; ++round) {
        auto game = StartGame(round == 0 ? std::vector<std::string>{"--board", url_, "--name", "Train Rider"}
                                         : std::vector<std::string>{},
                              player_);
        Play(*game);
        const auto took = Escape(*game);
        EXPECT_LT(took, 1s) << game->Output();
        EXPECT_NE(game->Output().find("board: " + url_ + " not reached ("), std::string::npos) << game->Output();
        EXPECT_EQ(std::distance(fs::directory_iterator(Outbox()), fs::directory_iterator()), round + 1);
    }
    StartBoard();
    auto game = StartGame({}, player_);
    ASSERT_TRUE(game->WaitForOutput("board: sent ", 20s)) << game->Output();
    std::this_thread::sleep_for(1s);
    Escape(*game);
    const std::string out = game->Output();
    EXPECT_EQ(Count(out, "board: sent "), 2) << out;
    EXPECT_TRUE(fs::is_empty(Outbox())) << out;
    const json runs = Get("/api/runs?name=Train%20Rider");
    ASSERT_TRUE(runs.is_object() || runs.is_array()) << runs.dump();
    EXPECT_NE(runs.dump().find("Train Rider"), std::string::npos) << runs.dump();
}

// A name that another key holds: the board's reason, and the run leaves the queue.
TEST_F(BoardTest, ANameTheBoardRefusesGivesItsLineAndLeavesTheQueue) {
    const std::vector<std::string> other = {"XDG_DATA_HOME=" + root_ + "/other/data",
                                            "XDG_CONFIG_HOME=" + root_ + "/other/config"};
    const std::vector<std::string>* players[] = {&other, &player_};
    for (const std::vector<std::string>* env : players) {
        auto game = StartGame({"--board", url_, "--name", "Taken"}, *env);
        Play(*game);
        Escape(*game);
        if (env == &other) {
            ASSERT_NE(SentId(game->Output(), url_), "") << game->Output();
            continue;
        }
        const std::string out = game->Output();
        EXPECT_EQ(SentId(out, url_), "") << out;
        EXPECT_NE(out.find("board: " + url_ + " refused run "), std::string::npos) << out;
        EXPECT_NE(out.find("; it leaves the queue"), std::string::npos) << out;
        std::vector<std::string> refused;
        for (const auto& e : fs::directory_iterator(Outbox() + "/refused")) refused.push_back(e.path().string());
        EXPECT_EQ(refused.size(), 2u);
        EXPECT_EQ(std::distance(fs::directory_iterator(Outbox()), fs::directory_iterator()), 1);  // refused/ alone
    }
}

// The world page of the records against the real board: W on the splash
// opens it, its three periods read in the background, Left and Right move
// between the pages, and the listed game shows.
TEST_F(BoardTest, TheWorldPageReadsTheBoardForEachPeriod) {
    auto first = StartGame({"--board", url_, "--name", "World Seer"}, player_);
    Play(*first);
    Escape(*first);
    std::string id = SentId(first->Output(), url_);
    auto game = StartGame({}, player_);
    if (id.empty()) {
        ASSERT_TRUE(game->WaitForOutput("board: sent ", 20s)) << game->Output();
        id = SentId(game->Output(), url_);
    }
    ASSERT_EQ(Checked(id).value("status", ""), "listed") << board_->Output();
    std::this_thread::sleep_for(1200ms);  // the board's pages are shared for a second
    std::this_thread::sleep_for(800ms);
    game->MouseMove(1000, 20);
    // The output holds the line n times within the timeout.
    auto lines = [&](const std::string& line, int n) {
        for (int i = 0; i < 100 && Count(game->Output(), line) < n; ++i) std::this_thread::sleep_for(100ms);
        return Count(game->Output(), line) == n;
    };
    game->TapKey("w", 100ms);
    const std::string all = "world: 1 rows from " + url_ + " (all)";
    ASSERT_TRUE(lines(all, 1)) << game->Output();
    const struct {
        const char* key;
        const char* period;
        int times;
    } periods[] = {{"2", "week", 1}, {"3", "day", 1}, {"p", "all", 2}, {"Left", "all", 2}, {"Right", "all", 3}};
    for (const auto& p : periods) {
        SCOPED_TRACE(p.key);
        game->TapKey(p.key, 100ms);
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(lines("world: 1 rows from " + url_ + " (" + p.period + ")", p.times)) << game->Output();
    }
    const Image shot = game->Screenshot();
    // The names and numbers drawn on the left half, where the top ten stand.
    EXPECT_GT(LitShare(shot, 40, 140, 500, 200), 0.01);

    // The listed run watched from its row: the board's own total at its end,
    // then the page again.
    const int board = Checked(id).value("total", -99999);
    game->TapKey("Return", 100ms);
    ASSERT_TRUE(game->WaitForOutput("world: watching " + id + " (World Seer, rank 1)", 10s)) << game->Output();
    const std::string watched = "result: level ";
    for (int i = 0; i < 1200 && Count(game->Output(), watched) < 1; ++i) std::this_thread::sleep_for(100ms);
    const std::string out = game->Output();
    ASSERT_EQ(Count(out, watched), 1) << out;
    EXPECT_EQ(ResultTotal(out.substr(out.find("world: watching "))), board) << out;
    // With the board gone the row says why it cannot be watched, and the game goes on.
    StopBoard();
    std::this_thread::sleep_for(500ms);
    game->TapKey("Return", 100ms);
    ASSERT_TRUE(game->WaitForOutput("world: " + id + " cannot be watched (", 10s)) << game->Output();
    EXPECT_TRUE(game->Running());
    game->TapKey("Escape", 100ms);  // back to the splash screen
    std::this_thread::sleep_for(500ms);
    Escape(*game);
}

// With the board stopped the page says so at once and the game runs on.
TEST_F(BoardTest, TheWorldPageSaysWhenTheBoardIsNotReached) {
    StopBoard();
    auto game = StartGame({"--board", url_, "--name", "Lone Player"}, player_);
    std::this_thread::sleep_for(800ms);
    game->MouseMove(1000, 20);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const auto start = std::chrono::steady_clock::now();
        game->TapKey(round == 0 ? "w" : "F5", 100ms);
        ASSERT_TRUE(game->WaitForOutput("world: " + url_ + " not reached (", 5s)) << game->Output();
        for (int i = 0; i < 20 && Count(game->Output(), "world: " + url_ + " not reached (") <= round; ++i)
            std::this_thread::sleep_for(100ms);
        EXPECT_EQ(Count(game->Output(), "world: " + url_ + " not reached ("), round + 1);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    }
    game->TapKey("Escape", 100ms);
    std::this_thread::sleep_for(500ms);
    Escape(*game);
}

// A board without a name: the world page asks for one, typed in the game,
// refuses one outside the rule in words, keeps the next, and the games go
// under it.
TEST_F(BoardTest, TheNameIsTypedInTheWorldPageAndGamesGoUnderIt) {
    auto game = StartGame({"--board", url_}, player_);
    ASSERT_TRUE(game->WaitForOutput("board: no name to send games under", 10s)) << game->Output();
    std::this_thread::sleep_for(800ms);
    game->MouseMove(1000, 20);
    game->TapKey("w", 100ms);
    ASSERT_TRUE(game->WaitForOutput("world: 0 rows from " + url_ + " (all)", 10s)) << game->Output();
    // m, p and - are the game's own keys elsewhere: here they are letters.
    for (const char* key : {"shift+a", "d", "a", "space", "space", "m", "Return"}) game->TapKey(key, 60ms);
    ASSERT_TRUE(game->WaitForOutput("world: name \"Ada  m\" not taken (no two spaces in a row)", 10s)) << game->Output();
    for (const char* key : {"BackSpace", "BackSpace", "shift+l", "period", "minus", "p", "Return"})
        game->TapKey(key, 60ms);
    ASSERT_TRUE(game->WaitForOutput("world: name Ada L.-p kept for " + url_, 10s)) << game->Output();
    EXPECT_EQ(game->Output().find("volume "), std::string::npos) << "m and - were letters";
    EXPECT_NE(ReadWholeFile(root_ + "/player/config/glowchain/settings.txt").find("name Ada L.-p\n"), std::string::npos);
    ASSERT_TRUE(game->WaitForOutput("world: 0 rows from " + url_ + " (all)", 10s));
    game->TapKey("Escape", 100ms);
    std::this_thread::sleep_for(500ms);
    // The sending began with the name: this game goes under it.
    game->MouseMove(1000, 20);
    Play(*game);
    Escape(*game);
    std::string id = SentId(game->Output(), url_);
    if (id.empty()) {
        auto next = StartGame({}, player_);
        ASSERT_TRUE(next->WaitForOutput("board: sent ", 20s)) << next->Output();
        id = SentId(next->Output(), url_);
        Escape(*next);
    }
    ASSERT_NE(id, "") << game->Output();
    EXPECT_EQ(Checked(id).value("name", ""), "Ada L.-p");
}

// The identity code carried to another device: typed there, the same name
// is taken from it, where before it was refused as another player's.
TEST_F(BoardTest, AnIdentityCodeTypedOnAnotherDeviceKeepsTheName) {
    auto first = StartGame({"--board", url_, "--name", "Carry On"}, player_);
    Play(*first);
    Escape(*first);
    const std::string keyFile = ReadWholeFile(root_ + "/player/data/glowchain/board-key.txt");
    const std::string key = keyFile.substr(keyFile.find('\n') + 1, 64);
    ASSERT_EQ(key.size(), 64u) << keyFile;
    std::string code;
    for (std::size_t i = 0; i < key.size(); i += 4) code += (i ? " " : "") + key.substr(i, 4);

    const std::vector<std::string> other = {"XDG_DATA_HOME=" + root_ + "/other/data",
                                            "XDG_CONFIG_HOME=" + root_ + "/other/config"};
    auto game = StartGame({"--board", url_, "--name", "Carry On"}, other);
    std::this_thread::sleep_for(800ms);
    game->MouseMove(1000, 20);
    game->TapKey("w", 100ms);
    ASSERT_TRUE(game->WaitForOutput("world: ", 10s)) << game->Output();
    game->TapKey("k", 100ms);
    Shell("xdotool type --delay 30 '12 34'");
    game->TapKey("Return", 100ms);
    ASSERT_TRUE(game->WaitForOutput("world: identity code not taken (", 10s)) << game->Output();
    for (int i = 0; i < 5; ++i) game->TapKey("BackSpace", 30ms);
    Shell("xdotool type --delay 30 '" + code + "'");
    game->TapKey("Return", 100ms);
    ASSERT_TRUE(game->WaitForOutput("world: identity code kept", 10s)) << game->Output();
    EXPECT_EQ(ReadWholeFile(root_ + "/other/data/glowchain/board-key.txt"), keyFile);
    game->TapKey("Escape", 100ms);
    std::this_thread::sleep_for(500ms);
    game->MouseMove(1000, 20);
    Play(*game);
    Escape(*game);
    std::string out = game->Output();
    EXPECT_EQ(out.find("refused run"), std::string::npos) << out;
    std::string id = SentId(out, url_);
    if (id.empty()) {
        auto next = StartGame({}, other);
        ASSERT_TRUE(next->WaitForOutput("board: sent ", 20s)) << next->Output();
        id = SentId(next->Output(), url_);
        Escape(*next);
    }
    ASSERT_NE(id, "") << out;
    EXPECT_EQ(Checked(id).value("name", ""), "Carry On");
}

// A board that takes the connection and never answers: the page says it is
// reading, the game answers its keys meanwhile, and quitting ends the read.
TEST_F(BoardTest, AHangingBoardNeverHoldsThePageOrQuitting) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(listen(fd, 16), 0);  // connections complete and wait unanswered
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::string hanging = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    auto game = StartGame({"--board", hanging, "--name", "Patient"}, player_);
    std::this_thread::sleep_for(800ms);
    game->MouseMove(1000, 20);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // To the world page, to the records, out and in again: every key is
        // taken at once although no read ever ends.
        game->TapKey("w", 60ms);
        game->TapKey("Left", 60ms);
        game->TapKey("Escape", 60ms);
        std::this_thread::sleep_for(400ms);
    }
    game->TapKey("w", 60ms);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(game->Output().find("world: "), std::string::npos) << game->Output();
    game->TapKey("Escape", 60ms);
    std::this_thread::sleep_for(500ms);
    EXPECT_LT(Escape(*game), 1500ms) << game->Output();
    close(fd);
}

// Runs reaching a real world board from the real game: glowchain-board on
// loopback with its own database, the game played under the test X server
// with --board and --name, the board stopped and started again, and a name
// the board already gave to another player.
#include "tests/e2e/board_fixture.h"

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
    site = std::regex_replace(site, std::regex(R"(listen \[::\]:443 ssl[^;]*;\n)"), "");
    site = std::regex_replace(site, std::regex("listen 443 ssl"), "listen 127.0.0.1:" + std::to_string(tlsPort) + " ssl");
    site = std::regex_replace(site, std::regex("ssl_certificate /[^;]*;"), "ssl_certificate " + cert + ";");
    site = std::regex_replace(site, std::regex("ssl_certificate_key /[^;]*;"), "ssl_certificate_key " + key + ";");
    site = std::regex_replace(site, std::regex(R"(server 127\.0\.0\.1:8090;)"),
                              "server 127.0.0.1:" + std::to_string(port_) + ";");
    site = std::regex_replace(site, std::regex(R"(proxy_pass http://glowchain_board;)"),
                              "proxy_pass http://glowchain_board; proxy_bind 127.0.0.2;");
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

// The board facing hostile and slow clients over loopback: the real
// glowchain-board, raw sockets, and its resident memory read from /proc.
#include <gtest/gtest.h>
#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/game_process.h"
#include "tools/fixtures/board_support.h"

using namespace std::chrono_literals;
using tClock = std::chrono::steady_clock;

namespace {

// Runs one real board process for the length of a test: the constructor starts it and waits until
// it answers, the destructor stops it. The const methods only read the port and the process id,
// and each call opens its own socket, so several threads may call Raw at the same time.
class HostileBoard {
public:
    explicit HostileBoard(std::vector<std::string> extra = {}) {
        port_ = FreePort();
        web_ = TempDir() + "/web";
        std::vector<std::string> command = {BOARD_BINARY, "--listen", "127.0.0.1:" + std::to_string(port_),
                                            "--database", "sqlite:" + TempDir() + "/board.db", "--game",
                                            GLOWCHAIN_GAME_DIR, "--workers", "0", "--web", web_};
        command.insert(command.end(), extra.begin(), extra.end());
        // Tests write their files here after the board has started, so they count on it looking in
        // the folder when a request comes.
        mkdir(web_.c_str(), 0755);
        process_ = std::make_unique<GameProcess>(TempDir(), std::vector<std::string>{}, command);
        if (WaitForBoard(port_, [&] { return process_->Running(); })) return;
        // The ASSERT macros return from a void function and can't be used in a constructor, so a
        // failed start is recorded here and the test body still runs on.
        ADD_FAILURE() << "the board did not start: " << process_->Output();
    }
    ~HostileBoard() {
        kill(process_->pid(), SIGTERM);
        process_->WaitExit(30s);
    }
    int port() const { return port_; }
    const std::string& web() const { return web_; }
    // Resident memory in KiB.
    long RssKiB() const {
        std::ifstream status("/proc/" + std::to_string(process_->pid()) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            // rfind from position 0 is a starts-with test. The label is six characters, so "VmRSS:
            // 20480 kB" gives 20480: atol skips the blanks and stops at the unit.
            if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
        }
        return -1;
    }
    // The caller owns the returned blocking socket and must close it; -1 means nothing was opened.
    int Connect() const {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port_));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }
    // Sends the bytes (stopping when the board answers or closes); what comes back until it closes.
    std::string Raw(const std::string& bytes) const {
        const int fd = Connect();
        std::string answer;
        if (fd < 0) return answer;
        // A refusal can come while a long request is still being sent. The zero-wait poll before
        // each piece of up to 64 KiB notices it and stops, since sending on to a closed connection
        // can bring a reset that loses the unread answer. MSG_NOSIGNAL turns a closed peer into an
        // error instead of a SIGPIPE that would end the test program.
        for (std::size_t at = 0; at < bytes.size();) {
            pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, 0) > 0) break;
            const ssize_t n = send(fd, bytes.data() + at, std::min<std::size_t>(65536, bytes.size() - at), MSG_NOSIGNAL);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        // The limit holds for each recv, not for the whole answer. If the board keeps the
        // connection open, the last recv fails after 15 quiet seconds and what arrived so far is
        // returned.
        timeval timeout = {15, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        char buffer[65536];
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
        close(fd);
        return answer;
    }
    // Milliseconds a fresh connection takes to read the board.
    double BoardMs() const {
        // A new client each time puts connecting and being accepted into the measured time, which
        // a reused connection would hide.
        const auto start = tClock::now();
        httplib::Client c("127.0.0.1", port_);
        c.set_read_timeout(10);
        auto res = c.Get("/api/board");
        EXPECT_TRUE(res && res->status == 200);
        return std::chrono::duration<double, std::milli>(tClock::now() - start).count();
    }

private:
    int port_ = 0;
    std::string web_;
    std::unique_ptr<GameProcess> process_;
};

int Status(const std::string& answer) {
    // In "HTTP/1.1 431 ..." the code stands at positions 9 to 11, hence the minimum of 12
    // characters. An empty or foreign answer gives -1, which matches no expected status.
    if (answer.rfind("HTTP/1.", 0) != 0 || answer.size() < 12) return -1;
    return std::atoi(answer.c_str() + 9);
}

// Each line in headers must bring its own CRLF; the last one added here is the blank line that
// ends the head. "Connection: close" lets Raw finish on the close instead of waiting out its
// timeout.
std::string Head(const std::string& target, const std::string& headers = "") {
    return "GET " + target + " HTTP/1.1\r\nHost: board\r\nConnection: close\r\n" + headers + "\r\n";
}

TEST(BoardHostile, MalformedHeadsAndPathsAreRefusedWithTheirStatus) {
    HostileBoard board;
    WriteFile(board.web() + "/glowchain.html", "<p>game</p>");
    mkdir((board.web() + "/folder").c_str(), 0755);
    WriteFile(TempDir() + "/secret.txt", "secret");
    symlink((TempDir() + "/secret.txt").c_str(), (board.web() + "/out.txt").c_str());
    std::string manyLines, bigBlock;
    for (int i = 0; i < 101; ++i) manyLines += "X-N" + std::to_string(i) + ": 1\r\n";
    bigBlock = "X-Big: " + std::string(17 * 1024, 'b') + "\r\n";
    const std::string post = "POST /api/runs HTTP/1.1\r\nHost: board\r\nContent-Type: application/octet-stream\r\n";
    struct sCase {
        const char* what;
        std::string request;
        int status;
    } cases[] = {
        {"a plain file", Head("/play/glowchain.html"), 200},
        {"two Content-Length", post + "Content-Length: 4\r\nContent-Length: 40\r\n\r\nabcd", 400},
        {"Content-Length and chunked", post + "Content-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n0\r\n\r\n", 400},
        {"two keys", post + "X-Glowchain-Name: Ann\r\nX-Glowchain-Key: " + std::string(32, 'a') + "\r\nX-glowchain-key: " +
                         std::string(32, 'b') + "\r\nContent-Length: 4\r\n\r\nabcd", 400},
        {"two names", post + "X-Glowchain-Name: Ann\r\nX-Glowchain-Name: Bob\r\nContent-Length: 4\r\n\r\nabcd", 400},
        {"two media types", post + "Content-Type: text/plain\r\nContent-Length: 4\r\n\r\nabcd", 400},
        {"a NUL in the path", Head("/play/glowchain.html%00.js"), 400},
        {"a bad escape", Head("/play/glowchain%zz.html"), 400},
        {"a cut escape", Head("/api/board%4"), 400},
        {"an escaped way up", Head("/play/%2e%2e/secret.txt"), 404},
        {"a link leading out", Head("/play/out.txt"), 404},
        {"a folder", Head("/play/folder"), 404},
        {"a request line over 8 KiB", Head("/api/board?x=" + std::string(9000, 'a')), 414},
        {"101 header lines", Head("/api/board", manyLines), 431},
        {"17 KiB of headers", Head("/api/board", bigBlock), 431},
        {"a length of -1", post + "Content-Length: -1\r\n\r\nabcd", 400},
        {"a length with a sign", post + "Content-Length: +4\r\n\r\nabcd", 400},
        {"a length in hex", post + "Content-Length: 0x4\r\n\r\nabcd", 400},
        {"a length past 2^64", post + "Content-Length: 99999999999999999999999\r\n\r\nabcd", 413},
    };
    for (const sCase& c : cases) {
        const std::string answer = board.Raw(c.request);
        EXPECT_EQ(Status(answer), c.status) << c.what << ":\n" << answer.substr(0, 400);
    }
    // The library writes its own head twice for a length it cannot read, then
    // closes: a request after it on the connection is never taken.
    for (const char* length : {"-1", "99999999999999999999999"}) {
        const std::string answer =
            board.Raw(post + "Content-Length: " + length + "\r\n\r\nGET /api/board HTTP/1.1\r\nHost: board\r\n\r\n");
        EXPECT_NE(Status(answer), 200) << length;
        EXPECT_EQ(answer.find("200 OK"), std::string::npos) << length << ":\n" << answer;
        EXPECT_EQ(answer.find("\"runs\""), std::string::npos) << length;
    }
    // A media type's name in capitals, with a parameter, is the same type: the body is read (and found no replay).
    const std::string typed = board.Raw("POST /api/runs HTTP/1.1\r\nHost: board\r\nConnection: close\r\n"
                                        "Content-Type: APPLICATION/Octet-Stream; charset=binary\r\nX-Glowchain-Name: Ann\r\n"
                                        "X-Glowchain-Key: " + std::string(32, 'a') + "\r\nContent-Length: 4\r\n\r\nabcd");
    EXPECT_EQ(Status(typed), 400) << typed.substr(0, 400);
    EXPECT_EQ(typed.find("sent as application/octet-stream"), std::string::npos) << typed.substr(0, 400);
    // A NUL never reaches a file: the page is not sent as a script.
    httplib::Client client("127.0.0.1", board.port());
    auto page = client.Get("/play/glowchain.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->body, "<p>game</p>");
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html");
}

TEST(BoardHostile, ManyRangesGetTheWholeFileOnce) {
    HostileBoard board;
    const std::string bytes(1 << 20, 'r');
    WriteFile(board.web() + "/big.wasm", bytes);
    std::string ranges = "Range: bytes=0-0";
    // Range i covers 2001 bytes from i*3, so 3-2003 and 6-2006 overlap. All 300 sent separately
    // would be 598,300 bytes, still less than the 1 MiB file, so the search for "multipart" below
    // is what tells them apart from a single body.
    for (int i = 1; i < 300; ++i) ranges += "," + std::to_string(i * 3) + "-" + std::to_string(i * 3 + 2000);
    const long before = board.RssKiB();
    const std::string answer = board.Raw(Head("/play/big.wasm", ranges + "\r\n"));
    const std::size_t body = answer.find("\r\n\r\n");
    ASSERT_NE(body, std::string::npos) << answer.substr(0, 300);
    const int status = Status(answer);
    EXPECT_TRUE(status == 200 || status == 206) << answer.substr(0, 300);
    EXPECT_EQ(answer.find("multipart"), std::string::npos);
    EXPECT_LE(answer.size() - body - 4, bytes.size());
    // A 206 may carry just a part, so only a 200 has to match the whole file.
    if (status == 200) {
        EXPECT_EQ(answer.substr(body + 4), bytes);
    }
    EXPECT_LT(board.RssKiB() - before, 20 * 1024);
}

TEST(BoardHostile, AHeaderFloodIsRefusedWithoutTheMemory) {
    HostileBoard board;
    const long start = board.RssKiB();
    // The head has no closing blank line, so the board has to refuse it by a limit and not at its
    // end. Lines of five bytes make about two million headers out of 10 MiB.
    std::string flood = "GET /api/board HTTP/1.1\r\nHost: board\r\n";
    while (flood.size() < 10u << 20) flood += "a:b\r\n";
    // Four at once, as an attacker would.
    std::vector<std::thread> senders;
    // Sized before the threads start: each one writes only its own element, so no lock is needed,
    // and the joins come before the reading.
    std::vector<std::string> answers(4);
    for (int i = 0; i < 4; ++i) senders.emplace_back([&, i] { answers[i] = board.Raw(flood); });
    for (std::thread& t : senders) t.join();
    for (const std::string& answer : answers) EXPECT_EQ(Status(answer), 431) << answer.substr(0, 300);
    EXPECT_LT(board.RssKiB() - start, 100 * 1024);
    EXPECT_LT(board.BoardMs(), 1000);
}

// 200 connections sending their head one byte every 2 s: the board answers
// others at once, and closes them once the head has had its 10 s.
TEST(BoardHostile, SlowHeadsNeitherStallOthersNorStayPastTheirTime) {
    // The slow connections and the timed reads share one address, so its cap must lie well above
    // 200.
    HostileBoard board({"--connections-per-address", "1000"});
    const std::string head = "GET / HTTP/1.1\r\nHost: board\r\nX-Slow: ";
    std::vector<int> slow;
    for (int i = 0; i < 200; ++i) {
        const int fd = board.Connect();
        ASSERT_GE(fd, 0);
        slow.push_back(fd);
    }
    const auto start = tClock::now();
    std::vector<double> reads;
    std::size_t sent = 0;
    while (tClock::now() - start < 14s) {
        // Results are ignored because the board is expected to close these sockets during the
        // loop. MSG_DONTWAIT keeps one full socket from delaying the others.
        for (int fd : slow) send(fd, head.data() + (sent % head.size()), 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        ++sent;
        // Eight pauses of 250 ms make the 2 s between bytes. The 14 s hold at most seven rounds,
        // so each connection gets no further than "GET / H", and reads are timed both before and
        // after the 10 s mark.
        for (int i = 0; i < 8; ++i) {
            reads.push_back(board.BoardMs());
            std::this_thread::sleep_for(250ms);
        }
    }
    for (double ms : reads) EXPECT_LT(ms, 100) << "a read of the board took " << ms << " ms";
    int closed = 0;
    for (int fd : slow) {
        char c;
        pollfd p = {fd, POLLIN, 0};
        // A closed connection turns readable and recv gives 0, or an error after a reset. A byte
        // of answer would not count, so this expects a close without a reply.
        if (poll(&p, 1, 1000) > 0 && recv(fd, &c, 1, MSG_DONTWAIT) <= 0) ++closed;
        close(fd);
    }
    EXPECT_EQ(closed, 200) << "slow heads still open after 14 s";
}

TEST(BoardHostile, ConnectionsPastTheCapOfAnAddressAreRefusedAtOnce) {
    HostileBoard board({"--connections-per-address", "5"});
    // The board's own start-up probe has closed by now.
    std::this_thread::sleep_for(500ms);
    // Five kept-alive connections, each answered once: the board has taken them all.
    std::vector<int> held;
    for (int i = 0; i < 5; ++i) {
        held.push_back(board.Connect());
        // Without "Connection: close", HTTP/1.1 keeps the connection open and it goes on filling
        // its place.
        const std::string ask = "GET /api/board HTTP/1.1\r\nHost: board\r\n\r\n";
        ASSERT_EQ(send(held.back(), ask.data(), ask.size(), MSG_NOSIGNAL), static_cast<ssize_t>(ask.size()));
        pollfd answered = {held.back(), POLLIN, 0};
        // connect can succeed in the kernel before the board accepts; only an answer proves the
        // connection is counted.
        ASSERT_GT(poll(&answered, 1, 3000), 0);
        char buffer[4096];
        ASSERT_GT(recv(held.back(), buffer, sizeof buffer, 0), 0);
    }
    const int extra = board.Connect();
    // For the same reason the sixth may connect, and its refusal shows as a close.
    pollfd p = {extra, POLLIN, 0};
    char c;
    ASSERT_GT(poll(&p, 1, 2000), 0) << "the sixth connection was kept";
    EXPECT_LE(recv(extra, &c, 1, 0), 0);
    close(extra);
    // Four stay held, so the next read is the fifth and must be let in.
    close(held.back());
    held.pop_back();
    std::this_thread::sleep_for(300ms);
    EXPECT_LT(board.BoardMs(), 1000);
    for (int fd : held) close(fd);
}

// Runs are counted by the client a trusted proxy names, and only then.
TEST(BoardHostile, XForwardedForIsBelievedOnlyFromATrustedProxy) {
    // A key of its own each time: only the address's limit is met.
    int sent = 0;
    auto post = [&sent](const HostileBoard& board, const std::string& forwardedFor) {
        httplib::Client c("127.0.0.1", board.port());
        char key[40];
        std::snprintf(key, sizeof key, "%032x", ++sent);
        httplib::Headers headers = {{"X-Glowchain-Name", "Ann"}, {"X-Glowchain-Key", key},
                                    {"X-Forwarded-For", forwardedFor}};
        // The body is no valid replay, so 400 means the request got past the limit and 429 that
        // the limit stopped it.
        auto res = c.Post("/api/runs", headers, "not a replay", "application/octet-stream");
        return res ? res->status : -1;
    };
    {
        // With one run a minute, a first 400 uses up that client's allowance.
        HostileBoard trusting({"--trusted-proxy", "127.0.0.1", "--runs-per-minute", "1"});
        EXPECT_EQ(post(trusting, "198.51.100.7"), 400);
        EXPECT_EQ(post(trusting, "198.51.100.7"), 429);
        // The right-most address that is not the proxy's: a forged left part changes nothing.
        EXPECT_EQ(post(trusting, "198.51.100.8, 198.51.100.7"), 429);
        EXPECT_EQ(post(trusting, "198.51.100.9"), 400);
        // One IPv6 /64 is one client.
        EXPECT_EQ(post(trusting, "2001:db8:1:2::1"), 400);
        // Shares the first four groups, 2001:db8:1:2, with the address before; the next one
        // differs in the fourth and counts afresh.
        EXPECT_EQ(post(trusting, "2001:db8:1:2:ffff::9"), 429);
        EXPECT_EQ(post(trusting, "2001:db8:1:3::1"), 400);
    }
    {
        HostileBoard wary({"--trusted-proxy", "192.0.2.1", "--runs-per-minute", "1"});
        EXPECT_EQ(post(wary, "198.51.100.7"), 400);
        EXPECT_EQ(post(wary, "198.51.100.9"), 429);
    }
}

}  // namespace

namespace {

// A connection to 127.0.0.1:port from the loopback address given; -1 when none.
int ConnectFrom(const char* from, int port, bool wait) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (wait ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<std::uint16_t>(port));
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        (connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0 && errno != EINPROGRESS)) {
        close(fd);
        return -1;
    }
    return fd;
}

// One read of the board's first page over a connection of its own: its status, -1 for none.
int ReadBoardFrom(const char* from, int port) {
    const int fd = ConnectFrom(from, port, true);
    if (fd < 0) return -1;
    timeval timeout = {10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    const std::string ask = "GET /api/board HTTP/1.1\r\nHost: board\r\nConnection: close\r\n\r\n";
    std::string answer;
    if (send(fd, ask.data(), ask.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(ask.size())) {
        char buffer[4096];
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(answer.c_str() + 9) : -1;
}

}  // namespace

// The shipped nginx site in front of the board (plain HTTP here: TLS is the
// end-to-end test's), with nginx.conf's sizes as the site's own comment asks
// for them. One address floods it with connections, idle and asking; every
// honest read from another address is answered, and the flood is refused.
TEST(BoardHostile, ThroughTheShippedFrontOneAddressFloodStarvesNoOneElse) {
    if (access("/usr/sbin/nginx", X_OK) != 0) GTEST_SKIP() << "nginx is not installed (./setup.sh test)";
    // The flood's and the test's own descriptors.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, 20000);
    setrlimit(RLIMIT_NOFILE, &files);
    ASSERT_GE(files.rlim_cur, 4000u) << "too few descriptors for the flood";

    // The proxy reaches the board from an address of its own.
    HostileBoard board({"--trusted-proxy", "127.0.0.3"});
    std::string site = ReadWholeFile(GLOWCHAIN_SOURCE_DIR "/packaging/glowchain-board.nginx");
    std::smatch sized;
    ASSERT_TRUE(std::regex_search(site, sized, std::regex(R"(events \{ worker_connections (\d+); \})")));
    const std::string workerConnections = sized[1];
    ASSERT_TRUE(std::regex_search(site, sized, std::regex(R"(worker_rlimit_nofile (\d+);)")));
    const std::string workerFiles = sized[1];
    const int port = FreePort();
    site = std::regex_replace(site, std::regex(R"(listen \[::\]:443 ssl[^;]*;\n)"), "");
    site = std::regex_replace(site, std::regex("listen 443 ssl"), "listen 127.0.0.1:" + std::to_string(port));
    site = std::regex_replace(site, std::regex(R"( *ssl_[a-z_]+ [^;]*;\n)"), "");
    site = std::regex_replace(site, std::regex(R"(server 127\.0\.0\.1:8090;)"),
                              "server 127.0.0.1:" + std::to_string(board.port()) + ";");
    site = std::regex_replace(site, std::regex(R"(proxy_pass http://glowchain_board;)"),
                              "proxy_pass http://glowchain_board; proxy_bind 127.0.0.3;");
    ASSERT_NE(site.find("server 127.0.0.1:" + std::to_string(board.port())), std::string::npos) << site;
    const std::string root = TempDir();
    const std::string temp = root + "/nginx";
    mkdir(temp.c_str(), 0755);
    WriteFile(root + "/site.conf", site);
    WriteFile(root + "/nginx.conf",
              "daemon off; master_process off; worker_processes 1; pid " + temp + "/nginx.pid; error_log stderr;\n"
              "worker_rlimit_nofile " + workerFiles + ";\nevents { worker_connections " + workerConnections + "; }\n"
              "http { access_log off; client_body_temp_path " + temp + "/body; proxy_temp_path " + temp +
              "/proxy; fastcgi_temp_path " + temp + "/fcgi; uwsgi_temp_path " + temp + "/uwsgi; scgi_temp_path " +
              temp + "/scgi; include " + root + "/site.conf; }\n");
    GameProcess nginx(temp, {}, {"/usr/sbin/nginx", "-e", "stderr", "-p", temp, "-c", root + "/nginx.conf"});
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
        up = ReadBoardFrom("127.0.0.2", port) == 200;
        if (!up) std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(up) << nginx.Output();

    // The flood, from 127.0.0.1 for 8 s: 1600 connections that begin a run's
    // body and never end it (nginx would hold each for its client_body_timeout),
    // and 800 kept asking at once, each new as the last one ends.
    std::atomic<bool> flooding{true};
    std::atomic<long> refused{0}, answered{0}, opened{0};
    std::thread flood([&] {
        std::vector<int> idle;
        for (int i = 0; i < 1600; ++i) {
            const int fd = ConnectFrom("127.0.0.1", port, false);
            if (fd >= 0) idle.push_back(fd);
        }
        opened += static_cast<long>(idle.size());
        const std::string begun = "POST /api/runs HTTP/1.1\r\nHost: board\r\nContent-Type: application/octet-stream"
                                  "\r\nContent-Length: 100000\r\n\r\nGLOW";
        std::vector<pollfd> connecting;
        for (int fd : idle) connecting.push_back({fd, POLLOUT, 0});
        for (auto until = tClock::now() + 3s; !connecting.empty() && tClock::now() < until;) {
            if (poll(connecting.data(), connecting.size(), 100) <= 0) continue;
            for (std::size_t i = 0; i < connecting.size();) {
                if (connecting[i].revents == 0) {
                    ++i;
                    continue;
                }
                send(connecting[i].fd, begun.data(), begun.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                connecting[i] = connecting.back();
                connecting.pop_back();
            }
        }
        const std::string ask = "GET /api/board HTTP/1.1\r\nHost: board\r\nConnection: close\r\n\r\n";
        std::vector<pollfd> asking;
        std::vector<bool> sent;
        while (flooding && opened < 60000) {
            while (asking.size() < 800 && opened < 60000) {
                const int fd = ConnectFrom("127.0.0.1", port, false);
                if (fd < 0) break;
                ++opened;
                asking.push_back({fd, POLLOUT | POLLIN, 0});
                sent.push_back(false);
            }
            if (poll(asking.data(), asking.size(), 100) <= 0) continue;
            for (std::size_t i = 0; i < asking.size();) {
                bool done = false;
                if (!sent[i] && (asking[i].revents & POLLOUT)) {
                    sent[i] = send(asking[i].fd, ask.data(), ask.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(ask.size());
                    done = !sent[i];
                    asking[i].events = POLLIN;
                } else if (asking[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                    char buffer[4096];
                    const ssize_t n = recv(asking[i].fd, buffer, sizeof buffer, MSG_DONTWAIT);
                    if (n > 12 && std::string(buffer, 12) == "HTTP/1.1 429") ++refused;
                    else if (n > 12 && std::string(buffer, 12) == "HTTP/1.1 200") ++answered;
                    done = true;  // the head is what counts: the next one starts
                }
                if (done) {
                    close(asking[i].fd);
                    asking[i] = asking.back();
                    asking.pop_back();
                    sent[i] = sent.back();
                    sent.pop_back();
                } else {
                    ++i;
                }
            }
        }
        for (const pollfd& p : asking) close(p.fd);
        for (int fd : idle) close(fd);
    });
    std::this_thread::sleep_for(500ms);  // the flood is under way
    std::vector<int> honest;
    double slowest = 0;
    for (int i = 0; i < 80; ++i) {
        const auto asked = tClock::now();
        honest.push_back(ReadBoardFrom("127.0.0.2", port));
        slowest = std::max(slowest, std::chrono::duration<double>(tClock::now() - asked).count());
        std::this_thread::sleep_for(90ms);
    }
    flooding = false;
    flood.join();
    int failed = 0;
    for (int status : honest) failed += status == 200 ? 0 : 1;
    EXPECT_EQ(failed, 0) << "of 80 honest reads through nginx during the flood";
    EXPECT_GE(opened.load(), 2400) << "the flood's connections";
    EXPECT_GT(refused.load(), 0) << "nginx refused none of the flood (" << answered.load() << " answered)";
    std::cout << "flood: " << opened.load() << " connections, " << answered.load() << " answered, "
              << refused.load() << " refused with 429; honest reads failed: " << failed << " of 80, the slowest "
              << slowest << " s" << std::endl;
    kill(nginx.pid(), SIGTERM);
    nginx.WaitExit(10s);
}

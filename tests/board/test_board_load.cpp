// The board under load and attack: replays that would cost more than a game,
// the admin commands on a store that is not there.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "board/ids.h"
#include "board/queue.h"
#include "board/request.h"
#include "board/store.h"
#include "names/name_rule.h"
#include "saves/board_identity.h"
#include "tests/board/board_fixture.h"

namespace fs = std::filesystem;

namespace {

// The process's user and system time so far, from /proc.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t end = text.rfind(')');
    if (end == std::string::npos) return -1;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    double ticks = 0;
    // utime and stime are the 14th and 15th fields; the 3rd comes first after the name.
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A real game's start (its click, clock and random state) with frames of one's own.
struct sFrames {
    std::uint32_t count;
    std::int32_t delta;
    bool paused;
    bool button = false;
};
std::string WithFrames(const std::string& bytes, std::initializer_list<sFrames> runs) {
    sReplay replay = Decode(bytes);
    cReplayFrameWriter writer;
    for (const sFrames& run : runs) {
        sReplayFrame frame;
        frame.delta = run.delta;
        frame.paused = run.paused;
        frame.button = run.button;
        for (std::uint32_t i = 0; i < run.count; ++i) writer.Add(frame);
    }
    replay.frames = writer.Bytes();
    replay.frameCount = writer.Count();
    replay.checks.clear();
    return EncodeReplay(replay);
}

// Sends every request at the same moment, each on a connection of its own to
// the board it names; the statuses, in the order given.
struct sAtOnce {
    const Board* board;
    std::string body;
    std::string name;
    std::string key;
    std::string forwardedFor = "";  // the client a trusted proxy names, if any
};
std::vector<int> SendAtOnce(const std::vector<sAtOnce>& sends) {
    std::vector<int> statuses(sends.size(), -1);
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < sends.size(); ++i) {
        threads.emplace_back([&, i] {
            httplib::Client client = sends[i].board->Client();
            client.set_keep_alive(true);
            // A first request opens the connection, so that the sends themselves go out together.
            client.Get("/api/board?limit=1");
            ++ready;
            while (!go) std::this_thread::yield();
            httplib::Headers headers = {{"X-Glowchain-Name", sends[i].name}, {"X-Glowchain-Key", sends[i].key}};
            if (!sends[i].forwardedFor.empty()) headers.emplace("X-Forwarded-For", sends[i].forwardedFor);
            auto res = client.Post("/api/runs", headers, sends[i].body, "application/octet-stream");
            statuses[i] = res ? res->status : -1;
        });
    }
    while (ready < static_cast<int>(sends.size())) std::this_thread::sleep_for(1ms);
    go = true;
    for (std::thread& t : threads) t.join();
    return statuses;
}

int CountOf(const std::vector<int>& statuses, int status) {
    return static_cast<int>(std::count(statuses.begin(), statuses.end(), status));
}

std::string KeyOf(int n) {
    char key[40];
    std::snprintf(key, sizeof key, "%032x", 0x5eed0000 + n);
    return key;
}

std::int64_t StoreCount(const std::string& url, const std::string& sql, const std::vector<sValue>& params = {}) {
    std::string error;
    std::unique_ptr<cStore> store = OpenStore(url, error);
    EXPECT_TRUE(store) << error;
    if (!store) return -1;
    std::int64_t n = -1;
    store->Atomically(false, [&] {
        const std::vector<tRow> rows = store->Query(sql, params);
        if (!rows.empty() && !rows[0].empty()) n = rows[0][0].number;
    });
    return n;
}

// The process's resident memory in MiB, from /proc.
double RssMiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return -1;
}

// A connection that sent a POST's head and all of its 1 MiB body but the last byte.
struct sHeldBody {
    int fd = -1;
    bool closed = false;  // by the board, or never connected
    std::string answer;  // what came back before the body was whole
};
sHeldBody HoldBody(int port) {
    sHeldBody held;
    held.fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Connected without a time limit (a loaded board is slow at accepting);
    // the body's sending has one.
    if (connect(held.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        held.closed = true;
        return held;
    }
    timeval timeout = {2, 0};
    setsockopt(held.fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    const std::string head = "POST /api/runs HTTP/1.1\r\nHost: x\r\nX-Glowchain-Name: Flood\r\nX-Glowchain-Key: " +
                             kKeyA + "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                             std::to_string(kBoardReplayLimit) + "\r\n\r\n";
    static const std::string body(kBoardReplayLimit - 1, 'x');
    if (send(held.fd, head.data(), head.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(head.size())) return held;
    std::this_thread::sleep_for(5ms);
    char buffer[512];
    const ssize_t early = recv(held.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (early > 0) {
        held.answer.assign(buffer, static_cast<std::size_t>(early));
        return held;
    }
    for (std::size_t sent = 0; sent < body.size();) {
        const ssize_t n = send(held.fd, body.data() + sent, body.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    return held;
}

}  // namespace

// A flood of connections each sending a 1 MiB body and holding back its last
// byte: the board holds at most its budget of bodies (64 MiB), answers the
// rest 503 with Retry-After at once, goes on answering reads, and gives the
// memory back once they are gone. Twice, so that the second flood starts
// from what the first left.
TEST_P(BoardTest, AFloodOfBodiesStaysWithinTheBudgetAndItsMemoryGoesBack) {
    Board board(database_, {"--workers", "0", "--connections-per-address", "1000", "--max-connections", "1000"});
    const double before = RssMiB(board.pid());
    ASSERT_GT(before, 0);
    const int connections = 300;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("flood " + std::to_string(round + 1));
        std::vector<sHeldBody> held;
        double most = 0;
        // Reads what has come back on each connection; marks one the board closed.
        auto look = [](sHeldBody& h) {
            char buffer[512];
            const ssize_t n = h.closed ? 0 : recv(h.fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) h.answer.append(buffer, static_cast<std::size_t>(n));
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) h.closed = true;
        };
        auto busy = [](const sHeldBody& h) { return h.answer.rfind("HTTP/1.1 503", 0) == 0; };
        for (int i = 0; i < connections; ++i) {
            held.push_back(HoldBody(board.port()));
            if (i % 20 == 0) most = std::max(most, RssMiB(board.pid()));
            if (i % 10 == 0)
                for (sHeldBody& h : held) look(h);
        }
        // A body held for the board's idle time (5 s) while a loaded machine was
        // still making the flood was let go, closed without an answer, and its
        // room went to a later one.
        int letGo = 0;
        for (sHeldBody& h : held) {
            look(h);
            if (h.closed && h.answer.empty()) ++letGo;
        }
        for (int i = 0; i < 10; ++i, std::this_thread::sleep_for(50ms)) most = std::max(most, RssMiB(board.pid()));
        // 64 bodies fit at once; the others were turned away before their bodies
        // were read. The answers are read as they come: a loaded machine's board
        // may be a while at writing them all.
        int answered = 0;
        for (const auto until = std::chrono::steady_clock::now() + 30s;;) {
            answered = 0;
            for (sHeldBody& h : held) {
                look(h);
                if (busy(h)) ++answered;
            }
            if (answered + letGo >= connections - 64 || std::chrono::steady_clock::now() > until) break;
            std::this_thread::sleep_for(100ms);
        }
        for (const sHeldBody& h : held) {
            if (busy(h)) {
                EXPECT_NE(h.answer.find("Retry-After: 5"), std::string::npos) << h.answer;
            } else {
                EXPECT_EQ(h.answer, "") << "a held body was answered";
            }
        }
        EXPECT_GE(answered, connections - 64 - letGo) << "answered 503; " << letGo << " let go during the flood";
        EXPECT_LT(most - before, 64 + 24 + 40) << "MiB held during the flood, from " << before;
        // Reads go on beside it.
        EXPECT_EQ(board.Get("/api/board")["runs"].size(), 0u);
        for (sHeldBody& h : held) close(h.fd);
        double after = RssMiB(board.pid());
        for (int i = 0; i < 40 && after - before > 16; ++i) {
            std::this_thread::sleep_for(100ms);
            after = RssMiB(board.pid());
        }
        EXPECT_LT(after - before, 16) << "MiB kept after the flood: " << after << " from " << before;
        std::printf("flood %d: %.1f MiB before, %.1f at most, %.1f after; %d of %d answered 503, %d let go\n", round + 1,
                    before, most, after, answered, connections, letGo);
    }
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

// Claims sent at the same moment to two boards on one store: the database
// itself holds each rule, so no interleaving of the two breaks one. (Before,
// on PostgreSQL: two look-alike names both taken in 9 of 20 pairs, a key with
// 5 names where the cap is 3, an address with 21 pending where it is 20.)
TEST_P(BoardTest, ClaimsSentAtOnceToTwoBoardsOnOneStoreKeepEveryRule) {
    const std::vector<std::string> options = {"--workers", "0", "--runs-per-minute", "100000"};
    Board one(database_, options);
    Board two(database_, options);
    const std::string& bytes = Game().bytes;
    int frame = 60;
    const auto replay = [&] { return EndedAt(bytes, static_cast<std::uint32_t>(frame++)); };

    // Only what a case sends is pending: every send comes from one address.
    const auto noRuns = [&] {
        ExecSql(database_, "DELETE FROM replays");
        ExecSql(database_, "DELETE FROM runs");
    };
    // Look-alike names from two keys, one to each board at once: one of each pair holds it.
    const char* const words[] = {"Bay",  "Dusk", "Fjord", "Gust", "Haze", "Jade", "Kite", "Tusk", "Wisp", "Yew",
                                 "Zest", "Bark", "Dove",  "Fern", "Gale", "Husk", "Jest", "Keg",  "Tarp", "Vest"};
    int bothTaken = 0;
    for (int p = 0; p < static_cast<int>(std::size(words)); ++p) {
        if (p % 10 == 0) noRuns();
        const std::string suffix = words[p];
        const std::vector<int> got = SendAtOnce({{&one, replay(), "Alice" + suffix, KeyOf(2 * p)},
                                                 {&two, replay(), "AIice" + suffix, KeyOf(2 * p + 1)}});
        EXPECT_EQ(CountOf(got, 202), 1) << "pair " << p << ": " << got[0] << " " << got[1];
        EXPECT_EQ(CountOf(got, 409), 1) << "pair " << p;
        if (CountOf(got, 202) == 2) ++bothTaken;
    }
    EXPECT_EQ(bothTaken, 0);

    // One key, eight new names at once, four to each board: it holds three.
    {
        noRuns();
        std::vector<sAtOnce> sends;
        for (int i = 0; i < 8; ++i) sends.push_back({i % 2 ? &two : &one, replay(), words[i], KeyOf(100)});
        const std::vector<int> got = SendAtOnce(sends);
        EXPECT_EQ(CountOf(got, 202), kBoardNamesPerKey);
        EXPECT_EQ(CountOf(got, 409), 8 - kBoardNamesPerKey);
        EXPECT_EQ(StoreCount(database_, "SELECT COUNT(*) FROM players WHERE key_hash = $1",
                             {sValue::Text(Sha256Hex(NameKey(KeyOf(100))))}),
                  kBoardNamesPerKey);
    }
    // One key's pending runs, and one address's, sent at once past their caps.
    const struct {
        const char* what;
        int sends;
        bool oneKey;
        int cap;
    } caps[] = {
        {"one key's pending runs", kPendingPerKey + 6, true, kPendingPerKey},
        {"one address's pending runs", kPendingPerAddress + 10, false, kPendingPerAddress},
    };
    for (const auto& c : caps) {
        SCOPED_TRACE(c.what);
        noRuns();
        std::vector<sAtOnce> sends;
        for (int i = 0; i < c.sends; ++i) {
            // Names of their own: "Pat", or one of "Sender" and a pair of words.
            const std::string name = c.oneKey ? "Pat" : std::string(words[i % 20]) + " " + words[i / 20];
            sends.push_back({i % 2 ? &two : &one, replay(), name, c.oneKey ? KeyOf(200) : KeyOf(300 + i)});
        }
        const std::vector<int> got = SendAtOnce(sends);
        EXPECT_EQ(CountOf(got, 202), c.cap);
        EXPECT_EQ(CountOf(got, 429), c.sends - c.cap);
        EXPECT_EQ(StoreCount(database_, "SELECT COUNT(*) FROM runs WHERE status = 'pending'"), c.cap);
    }
    EXPECT_EQ(one.Stop(), 0) << one.Output();
    EXPECT_EQ(two.Stop(), 0) << two.Output();
}

// Each replay here would have cost a check seconds of CPU (the first, 10.5 s,
// cut at the check's limit); each is refused as it arrives, at its first frame
// that no game records, and nothing is stored or checked.
TEST_P(BoardTest, ReplaysCostlierThanAGameAreRefusedAsTheyArrive) {
    Board board(database_, {"--workers", "1", "--runs-per-minute", "1000"});
    const std::string& game = Game().bytes;
    const std::uint32_t most = kReplayMaxFrames - 2;
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"16.7 million paused frames of no time on the splash screen, never clicking",
         WithFrames(game, {{1, 16, false}, {most, 0, true}})},
        {"16.7 million frames on the splash screen, never clicking", WithFrames(game, {{most, 1, false}})},
        {"a click, then 16.7 million paused frames of no time", WithFrames(game, {{1, 16, false, true}, {most, 0, true}})},
        {"a click, a pause, then 16.7 million held frames",
         WithFrames(game, {{1, 16, false, true}, {1, 16, true}, {most - 1, 0, true}})},
        {"a pause of a day at 144 frames a second",
         WithFrames(game, {{1, 16, false, true}, {100, 16, false}, {1, 16, true}, {144u * 86400u, 0, true}})},
        {"a pause begun again on every frame",
         WithFrames(game, {{1, 16, false, true}, {1, 16, true}, {200000, 1, true}})},
    };
    const double before = CpuSeconds(board.pid());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto res = board.Send(c.body, "Ann", kKeyA);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << res->body;
        EXPECT_NE(res->body.find("frames the game never records"), std::string::npos) << res->body;
    }
    // Each decoded only to its first impossible frame: the board spent a fraction
    // of one honest game's check on all of them together.
    const double spent = CpuSeconds(board.pid()) - before;
    EXPECT_LT(spent, 1.0) << "CPU seconds spent refusing them";
    EXPECT_EQ(board.Get("/api/runs?name=Ann")["runs"].size(), 0u);
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

// An admin command given a store that is not there says so and fails; it
// makes none. One given a board's store works as ever.
TEST_P(BoardTest, AdminCommandsOpenOnlyAStoreThatIsThere) {
    const std::string missingFile = TempDir() + "/no-such-board.db";
    const std::string notABoard = TempDir() + "/empty.db";
    { std::ofstream(notABoard).flush(); }
    std::vector<std::string> missing = {"sqlite:" + missingFile, "sqlite:" + notABoard};
    if (Postgres(GetParam())) missing.push_back(database_);  // the tables were dropped: a database, but no store
    for (const std::string& url : missing) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"hide-name", "Alice", "--reason", "mistyped"},
              std::vector<std::string>{"list-hidden"}, std::vector<std::string>{"log"}}) {
            SCOPED_TRACE(url + " " + args[0]);
            const sAdmin admin = Admin(url, args);
            EXPECT_NE(admin.status, 0) << admin.output;
            EXPECT_NE(admin.output.find("no board store at " + url), std::string::npos) << admin.output;
            EXPECT_EQ(admin.output.find("hid Alice"), std::string::npos) << admin.output;
        }
    }
    EXPECT_FALSE(fs::exists(missingFile));
    EXPECT_EQ(fs::file_size(notABoard), 0u);

    Board board(database_, {"--workers", "0"});
    const sAdmin hide = Admin(database_, {"hide-name", "Alice", "--reason", "offensive name"});
    EXPECT_EQ(hide.status, 0) << hide.output;
    EXPECT_NE(hide.output.find("hid Alice"), std::string::npos) << hide.output;
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

// Refused replays keep their bytes within a room, for each address and in all:
// past it the oldest verdict's bytes go first (410), while every refusal and
// its reason stay.
TEST_P(BoardTest, RefusedReplaysKeepTheirBytesWithinARoomPerAddressAndInAll) {
    const std::string& bytes = Game().bytes;
    // Replays the check refuses (their last digest changed), all about one size.
    std::vector<std::string> refused;
    std::size_t largest = 0;
    for (int i = 0; i < 8; ++i) {
        sReplay spoiled = Decode(EndedAt(bytes, static_cast<std::uint32_t>(200 + i)));
        spoiled.checks.back().digest ^= 1;
        refused.push_back(EncodeReplay(spoiled));
        largest = std::max(largest, refused.back().size());
    }
    // Room for three an address and five in all.
    const std::string perAddress = std::to_string(3 * largest + largest / 2);
    const std::string inAll = std::to_string(5 * largest + largest / 2);
    Board board(database_, {"--workers", "1", "--runs-per-minute", "1000", "--trusted-proxy", "127.0.0.1",
                            "--refused-bytes-per-address", perAddress, "--refused-bytes", inAll});
    std::vector<std::string> ids;
    const auto send = [&](int i, const std::string& address) {
        httplib::Headers headers = {{"X-Glowchain-Name", "Ref" + std::string(1, static_cast<char>('a' + i))},
                                    {"X-Glowchain-Key", KeyOf(500 + i)},
                                    {"X-Forwarded-For", address}};
        const std::string id = IdOf(board.Client().Post("/api/runs", headers, refused[i], "application/octet-stream"));
        ASSERT_NE(id, "") << i;
        ASSERT_EQ(board.WaitChecked(id)["status"], "refused") << board.Output();
        ids.push_back(id);
    };
    const auto kept = [&] {
        std::string marks;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const httplib::Headers own = {{"X-Glowchain-Key", KeyOf(500 + static_cast<int>(i))}};
            auto res = board.Client().Get(("/api/runs/" + ids[i] + "/replay").c_str(), own);
            marks += !res ? '?' : res->status == 200 ? 'k' : res->status == 410 ? '-' : '!';
        }
        return marks;
    };
    const struct {
        const char* what;
        int from, to;
        const char* address;
        const char* kept;  // each run sent so far: k kept, - its bytes gone
    } steps[] = {
        {"three from one address fit", 0, 3, "192.0.2.1", "kkk"},
        {"two more: that address's two oldest go", 3, 5, "192.0.2.1", "--kkk"},
        {"three from another: the oldest of all go", 5, 8, "2001:db8::1", "---kkkkk"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        for (int i = step.from; i < step.to; ++i) ASSERT_NO_FATAL_FAILURE(send(i, step.address));
        EXPECT_EQ(kept(), step.kept);
    }
    // Every refusal stays, with its reason.
    for (const std::string& id : ids) {
        const json run = board.Get("/api/runs/" + id);
        EXPECT_EQ(run["status"], "refused") << run.dump();
        EXPECT_EQ(run.value("refusal", ""), "diverged") << run.dump();
    }
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

// The order of the checks: one worker's check_started lines.
std::vector<std::string> ChecksInOrder(const std::string& log) {
    std::vector<std::string> ids;
    const std::string mark = "event=check_started worker=0 run=";
    for (std::size_t at = 0; (at = log.find(mark, at)) != std::string::npos; at += mark.size())
        ids.push_back(log.substr(at + mark.size(), 16));
    return ids;
}

// A flood of fresh keys from one address holds back neither a player who has
// played nor a newcomer from another address (before: a returning player's
// run waited 185 s behind 200 fresh-key runs from one address).
TEST_P(BoardTest, AFloodOfFreshKeysFromOneAddressHoldsBackNoOneElse) {
    const std::string& bytes = Game().bytes;
    const std::vector<std::string> options = {"--runs-per-minute", "1000", "--trusted-proxy", "127.0.0.1"};
    const auto with = [&](std::vector<std::string> more) {
        more.insert(more.end(), options.begin(), options.end());
        return more;
    };
    std::uint32_t frame = 200;  // past the first digest, which a refused one changes
    // A flood's run is one the check refuses (its last digest changed): its key stays fresh.
    const auto send = [&](const Board& board, const std::string& name, const std::string& key,
                          const std::string& address, bool refused = false) {
        sReplay replay = Decode(EndedAt(bytes, frame++));
        if (refused && !replay.checks.empty()) replay.checks.back().digest ^= 1;
        httplib::Headers headers = {{"X-Glowchain-Name", name}, {"X-Glowchain-Key", key}, {"X-Forwarded-For", address}};
        return IdOf(board.Client().Post("/api/runs", headers, EncodeReplay(replay), "application/octet-stream"));
    };
    std::string played;
    {
        // Pat has played: a run of hers is listed.
        Board board(database_, with({"--workers", "1"}));
        const std::string id = send(board, "Pat", KeyOf(900), "198.51.100.7");
        ASSERT_EQ(board.WaitChecked(id)["status"], "listed") << board.Output();
        EXPECT_EQ(board.Stop(), 0);
    }
    std::vector<std::string> flood;
    std::map<std::string, int> floodKey;  // run id: its key's number
    std::string newcomer;
    {
        Board board(database_, with({"--workers", "0"}));
        // One address's whole queue, ten fresh keys with two runs each, sent first.
        for (int i = 0; i < kPendingPerAddress; ++i) {
            const int k = i % 10;
            flood.push_back(send(board, std::string(1, static_cast<char>('A' + k)) + "flood", KeyOf(700 + k),
                                 "203.0.113.9", true));
            ASSERT_NE(flood.back(), "") << i;
            floodKey[flood.back()] = k;
        }
        played = send(board, "Pat", KeyOf(900), "198.51.100.7");
        newcomer = send(board, "Newcomer", KeyOf(950), "2001:db8:5::1");
        ASSERT_NE(played, "");
        ASSERT_NE(newcomer, "");
        EXPECT_EQ(board.Stop(), 0);
    }
    Board board(database_, with({"--workers", "1"}));
    ASSERT_NE(board.WaitChecked(newcomer)["status"], "pending") << board.Output();
    for (const std::string& id : flood) ASSERT_NE(board.WaitChecked(id)["status"], "pending") << board.Output();
    const std::vector<std::string> order = ChecksInOrder(board.Output());
    const auto at = [&](const std::string& id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
    const struct {
        const char* what;
        long place;
        long expected;
    } places[] = {
        {"the played key's run first, though sent after the flood", at(played), 0},
        {"the flood's oldest next", at(flood[0]), 1},
        {"then the newcomer's address's turn", at(newcomer), 2},
    };
    std::string seen;
    for (const std::string& id : order)
        seen += (id == played ? "P" : id == newcomer ? "N" : floodKey.count(id) ? std::to_string(floodKey[id]) : "?") + " ";
    for (const auto& p : places) EXPECT_EQ(p.place, p.expected) << p.what << ": " << seen;
    // Within the flood's address its keys take turns: each key's first before any key's second.
    std::set<int> keys;
    for (const std::string& id : order) {
        if (floodKey.count(id) && keys.size() < 10) {
            EXPECT_TRUE(keys.insert(floodKey[id]).second) << id;
        }
    }
    EXPECT_EQ(keys.size(), 10u);
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

// A send the board refuses changes nothing: a sender whose queue is full claims
// no name by it, and fresh keys and addresses refused leave no sender row
// behind (both would grow without end under a flood and squat every name).
TEST_P(BoardTest, ARefusedSendHoldsNoNameAndLeavesNoSenderRow) {
    Board board(database_, {"--workers", "0", "--runs-per-minute", "1000", "--trusted-proxy", "127.0.0.1"});
    int made = 0;
    const auto replay = [&] { return EndedAt(Game().bytes, static_cast<std::uint32_t>(100 + made++)); };
    const auto send = [&](const std::string& name, const std::string& key, const std::string& address) {
        httplib::Headers headers = {{"X-Glowchain-Name", name}, {"X-Glowchain-Key", key}, {"X-Forwarded-For", address}};
        auto res = board.Client().Post("/api/runs", headers, replay(), "application/octet-stream");
        return res ? res->status : -1;
    };
    // One address's queue full: four keys with five runs each.
    for (int i = 0; i < kPendingPerAddress; ++i)
        ASSERT_EQ(send("Filler" + std::to_string(i / kPendingPerKey), KeyOf(700 + i / kPendingPerKey), "192.0.2.7"), 202) << i;
    ASSERT_EQ(send("Owner", KeyOf(800), "192.0.2.8"), 202);
    const std::int64_t senders = StoreCount(database_, "SELECT COUNT(*) FROM senders");
    const std::int64_t players = StoreCount(database_, "SELECT COUNT(*) FROM players");
    const struct {
        const char* what;
        std::string name, key, address;
        int status;
    } cases[] = {
        {"a fresh key from the full address, a new name", "Squat", KeyOf(801), "192.0.2.7", 429},
        {"a full key from a fresh address, a new name", "Squat", KeyOf(700), "192.0.2.9", 429},
        {"a fresh key from a fresh address, a held name", "Owner", KeyOf(802), "192.0.2.10", 409},
        {"a fresh key from a fresh IPv6 /64, a held look", "0wner", KeyOf(803), "2001:db8:7::1", 409},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(send(c.name, c.key, c.address), c.status) << c.what;
        EXPECT_EQ(StoreCount(database_, "SELECT COUNT(*) FROM senders"), senders) << c.what;
        EXPECT_EQ(StoreCount(database_, "SELECT COUNT(*) FROM players"), players) << c.what;
    }
    EXPECT_EQ(send("Squat", KeyOf(804), "192.0.2.11"), 202) << "the name is free for its real player";

    // A claim refused at the same moment as another key's claim of that name
    // never takes it from the other, whichever comes first.
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        const std::string name = "Race" + std::to_string(round);
        const std::vector<int> got =
            SendAtOnce({{&board, replay(), name, KeyOf(900 + 2 * round), "192.0.2.7"},
                        {&board, replay(), name, KeyOf(901 + 2 * round), "192.0.2.12"}});
        EXPECT_EQ(got[1], 202);
        EXPECT_TRUE(got[0] == 429 || got[0] == 409) << got[0];
        EXPECT_EQ(StoreCount(database_, "SELECT COUNT(*) FROM players WHERE key_hash = $1",
                             {sValue::Text(Sha256Hex(NameKey(KeyOf(900 + 2 * round))))}),
                  0);
    }
    // One fresh key's two sends at once, one refused: the row the refused one made
    // (or waited on) is the accepted one's, and only the accepted one's rows stay.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const std::int64_t before = StoreCount(database_, "SELECT COUNT(*) FROM senders");
        const std::string key = KeyOf(950 + round);
        const std::vector<int> got =
            SendAtOnce({{&board, replay(), "Owner", key, "203.0.113." + std::to_string(2 * round + 1)},
                        {&board, replay(), "Fine" + std::to_string(round), key, "203.0.113." + std::to_string(2 * round + 2)}});
        EXPECT_EQ(got[0], 409);
        EXPECT_EQ(got[1], 202);
        EXPECT_EQ(StoreCount(database_, "SELECT COUNT(*) FROM senders"), before + 2);
        EXPECT_EQ(StoreCount(database_, "SELECT COUNT(*) FROM senders WHERE sender = $1",
                             {sValue::Text("a 203.0.113." + std::to_string(2 * round + 2))}),
                  1);
    }
}

// Every listed run keeps its replay: one address's replays taken in a day stay
// within a room (below the copy rule's floor one replay could otherwise be
// listed again and again under fresh keys, a MiB each time).
TEST_P(BoardTest, AnAddressSendsAtMostItsRoomOfReplaysADay) {
    std::vector<std::string> replays;
    std::size_t largest = 0;
    for (int i = 0; i < 9; ++i) {
        replays.push_back(EndedAt(Game().bytes, static_cast<std::uint32_t>(300 + i)));
        largest = std::max(largest, replays.back().size());
    }
    const std::vector<std::string> options = {"--workers", "0", "--runs-per-minute", "1000", "--trusted-proxy",
                                              "127.0.0.1", "--replay-bytes-per-address",
                                              std::to_string(3 * largest + largest / 2)};
    auto board = std::make_unique<Board>(database_, options);
    std::string firstId;
    const auto send = [&](int i, const std::string& address, std::string* retryAfter = nullptr) {
        httplib::Headers headers = {{"X-Glowchain-Name", "Room" + std::to_string(i)},
                                    {"X-Glowchain-Key", KeyOf(1000 + i)},
                                    {"X-Forwarded-For", address}};
        auto res = board->Client().Post("/api/runs", headers, replays[i], "application/octet-stream");
        if (res && retryAfter) *retryAfter = res->get_header_value("Retry-After");
        if (res && i == 0 && res->status == 202) firstId = IdOf(res);
        return res ? res->status : -1;
    };
    const struct {
        const char* what;
        int run;
        const char* address;
        int status;
    } steps[] = {
        {"three fit", 0, "192.0.2.20", 202},
        {"three fit", 1, "192.0.2.20", 202},
        {"three fit", 2, "192.0.2.20", 202},
        {"a fourth does not", 3, "192.0.2.20", 429},
        {"the first sent again, its answer lost", 0, "192.0.2.20", 202},
        {"another address has its own room", 4, "192.0.2.21", 202},
        {"an IPv6 /64", 5, "2001:db8:20::1", 202},
        {"an IPv6 /64", 6, "2001:db8:20::2", 202},
        {"an IPv6 /64", 7, "2001:db8:20::3", 202},
        {"the same /64 from another host", 8, "2001:db8:20::4", 429},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const std::int64_t runs = StoreCount(database_, "SELECT COUNT(*) FROM runs");
        std::string retryAfter;
        EXPECT_EQ(send(step.run, step.address, &retryAfter), step.status);
        if (step.status == 429) {
            EXPECT_EQ(retryAfter, std::to_string(kReplayRoomRetryAfterSeconds));
            EXPECT_EQ(StoreCount(database_, "SELECT COUNT(*) FROM runs"), runs) << "nothing kept";
        }
    }
    ASSERT_NE(firstId, "");
    // A day later the room is free again.
    board.reset();
    const std::int64_t dayLater = static_cast<std::int64_t>(std::time(nullptr)) + 24 * 60 * 60 + 60;
    board = std::make_unique<Board>(database_, options, "127.0.0.1", ClockAt(dayLater));
    EXPECT_EQ(send(3, "192.0.2.20"), 202);
    EXPECT_EQ(send(8, "2001:db8:20::4"), 202);

    // Sent at once from one address to two boards on the store: three fit, whatever the order.
    Board other(database_, options, "127.0.0.1", ClockAt(dayLater));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const std::string address = "198.51.100." + std::to_string(round + 1);
        std::vector<sAtOnce> sends;
        for (int i = 0; i < 6; ++i)
            sends.push_back({i % 2 ? &other : board.get(), EndedAt(Game().bytes, static_cast<std::uint32_t>(400 + 6 * round + i)),
                             "Rush" + std::to_string(6 * round + i), KeyOf(1100 + 6 * round + i), address});
        const std::vector<int> got = SendAtOnce(sends);
        EXPECT_EQ(CountOf(got, 202), 3);
        EXPECT_EQ(CountOf(got, 429), 3);
    }
}

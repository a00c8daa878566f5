// Running a board: two checking machines on one PostgreSQL store, the
// metrics and the log, and backups taken while runs come in.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/wait.h>

#include <atomic>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "board/ids.h"
#include "board/request.h"
#include "tests/board/board_fixture.h"

namespace fs = std::filesystem;

namespace {

// Runs whole board processes and judges them by their answers, their output and the files they
// leave. The first test lets two worker-only processes draw on one PostgreSQL store, kills one in
// the middle of a check, and compares both logs to see that each run was taken and none needlessly
// twice. The second sends a known handful of runs and matches the metrics and the log against it.
// The third takes backups while a thread keeps sending, and opens each copy with a second board.
// Each waits for the checks it counts on before it compares anything.
TEST(BoardPostgres, TwoCheckingMachinesShareABatchAndLoseNoneWhenOneIsKilled) {
    if (!std::getenv("PGHOST") && !std::getenv("PGDATABASE"))
        GTEST_SKIP() << "no PostgreSQL here; ctest runs this under pg_virtualenv";
    // Writing to a pipe or socket whose other end has gone would otherwise end the whole test
    // process.
    signal(SIGPIPE, SIG_IGN);
    const std::string database = "postgresql://";
    // Runs left in the store by an earlier test would also be handed to the workers and upset the
    // counts at the end.
    ExecSql(database, "DROP TABLE IF EXISTS curves, play_bands, plays, name_rule, refused_kept, refused_bytes, senders, starts, board_secret, best, audit, hidden_runs, hidden_names, replays, runs, players, board_schema");
    // The serving board checks nothing itself, so every check shows up in the output of a or b.
    Board board(database, {"--workers", "0", "--runs-per-minute", "1000"});
    std::vector<std::string> ids;
    for (int i = 0; i < 12; ++i) {
        // Three names take turns, each always with its own key, since a name is held by the key
        // that sent it. The end frames go from 100 to 320 in steps of 20, so no two runs are cut
        // at the same frame.
        const std::string id = IdOf(board.Send(EndedAt(Game().bytes, 100 + 20 * i), "P" + std::to_string(i % 3),
                                               std::string(40, static_cast<char>('a' + i % 3))));
        ASSERT_NE(id, "");
        ids.push_back(id);
    }
    std::vector<std::string> worker = {BOARD_BINARY, "--worker-only", "--workers", "1", "--database", database,
                                       "--game", GLOWCHAIN_GAME_DIR, "--checker", SlowChecker(),
                                       "--check-seconds", "15"};
    for (const std::string& arg : HelperCheckerReads()) worker.push_back(arg);
    GameProcess a(TempDir(), {}, worker);
    GameProcess b(TempDir(), {}, worker);
    ASSERT_TRUE(a.WaitForOutput("event=check_started ", 30s)) << a.Output();
    // In the middle of a check (each takes over a second): its run's lease runs out.
    std::this_thread::sleep_for(300ms);
    // SIGKILL cannot be caught, so the process has no chance to hand its run back; b can get it
    // only once the lease has run out.
    kill(a.pid(), SIGKILL);
    a.WaitExit(10s);
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        EXPECT_EQ(board.WaitChecked(id, 120s)["status"], "listed") << b.Output();
    }
    // No run checked by both at once: the only run both took is the one the
    // killed machine never finished.
    auto lines = [](const std::string& text, const std::string& prefix) {
        // A multiset keeps repeats, so a run that one process took twice stays visible as two
        // entries.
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
    // The set drops repeats, so equal sizes mean b took no run twice.
    EXPECT_EQ(unique.size(), takenB.size()) << outB;
    int both = 0;
    for (const std::string& id : takenA) {
        if (!takenB.count(id)) continue;
        ++both;
        EXPECT_EQ(doneA.count(id), 0u) << id << " was finished by the killed machine and checked again";
    }
    // The killed machine had one worker and so at most one run in hand.
    EXPECT_LE(both, 1) << outA << outB;
    // Runs taken by both are counted once: if a took 3 and b took 10 with 1 in common, 3 + 10 - 1
    // gives the 12 sent.
    EXPECT_EQ(takenA.size() + takenB.size() - both, ids.size()) << outA << outB;
}


// Every line of a metric's samples: "name{labels} value".
std::map<std::string, double> Samples(const std::string& text) {
    std::map<std::string, double> samples;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        // The value follows the last space; searching from the end keeps spaces inside label
        // values in the key.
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
    // The loop ends through its condition instead of a return, so the list is always freed below.
    for (ifaddrs* i = list; i && found.empty(); i = i->ifa_next) {
        // An interface may have no address at all, so the null test must come before the family is
        // read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_LOOPBACK)) continue;
        char text[INET_ADDRSTRLEN];
        if (inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text)) found = text;
    }
    freeifaddrs(list);
    return found;
}

TEST_P(BoardTest, MetricsCountListedRefusedAndLimitedRunsForLoopbackOnly) {
    const std::string outside = OutsideAddress();
    std::vector<std::string> options = {"--workers", "1", "--runs-per-minute", "2"};
    // An address from the range reserved for documentation: the option is set, yet the outside
    // client below is not the one it names.
    if (!outside.empty()) options.insert(options.end(), {"--metrics-from", "192.0.2.1"});
    Board board(database_, options, outside.empty() ? "127.0.0.1" : "0.0.0.0");
    // Only the version differs, so the run is accepted when sent and refused later by the check.
    // It therefore counts under "accepted" and under verdict "refused", not under
    // "refused_request".
    sReplay otherVersion = Decode(Game().bytes);
    otherVersion.gameVersion = "0.0.1";
    const std::string listed = IdOf(board.Send(Game().bytes, "Metra", kKeyA));
    const std::string refused = IdOf(board.Send(EncodeReplay(otherVersion), "Metra", kKeyA));
    ASSERT_NE(listed, "");
    ASSERT_NE(refused, "");
    // Two runs a minute are allowed and both are used up, so the third is limited.
    EXPECT_EQ(board.Send(EndedAt(Game().bytes, 150), "Metra", kKeyA)->status, 429);
    // Both checks must be over before the metrics are read, or the pending and verdict counts
    // would depend on timing.
    EXPECT_EQ(board.WaitChecked(listed)["status"], "listed");
    EXPECT_EQ(board.WaitChecked(refused)["status"], "refused");

    auto res = board.Client().Get("/metrics");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(res->get_header_value("Content-Type").rfind("text/plain; version=0.0.4", 0), 0u);
    const std::string path = TempDir() + "/metrics.txt";
    WriteFile(path, res->body);
    int status = -1;
    // Needs promtool on the path; a non-zero exit, also when it is not found, fails the test.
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
        // Must come before m[e.sample], which would insert a missing sample as 0 and let the rows
        // that expect 0 pass.
        ASSERT_TRUE(m.count(e.sample)) << res->body;
        EXPECT_EQ(m[e.sample], e.value);
    }
    EXPECT_GT(m["glowchain_board_check_cpu_seconds_sum"], 0);
    EXPECT_GE(m["glowchain_board_open_connections"], 1) << "this request's own";
    // A lower bound only: each of the two waits read its run at least once, but how often they
    // asked depends on how long the checks took.
    EXPECT_GE(m["glowchain_board_http_requests_total{route=\"run\",status=\"200\"}"], 2);

    // Through a proxy on this machine, and from another address: refused.
    auto proxied = board.Client().Get("/metrics", {{"X-Forwarded-For", "198.51.100.4"}});
    ASSERT_TRUE(proxied);
    EXPECT_EQ(proxied->status, 403);
    if (!outside.empty()) {
        // Connecting to the machine's own outside address makes that the source address too, so
        // the board sees a client that is not loopback.
        httplib::Client c(outside, board.port());
        auto far = c.Get("/metrics");
        ASSERT_TRUE(far);
        EXPECT_EQ(far->status, 403) << far->body;
        EXPECT_EQ(board.Client().Get("/api/board")->status, 200);
        // A second board on the same store, this time naming the outside address, shows that the
        // option does let it in.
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
    // The sender below pauses 20 ms between runs, at most 3000 a minute, so the limit never stops
    // it.
    Board board(database_, {"--workers", "1", "--runs-per-minute", "100000"});
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Runs listed before the backup begins.
        std::map<std::string, long> listedBefore;
        for (int i = 0; i < 3; ++i) {
            // The end frames are 100, 107 and 114 in the first round, 130, 137 and 144 in the
            // next, so no round repeats an earlier one's runs. The last character of the key gives
            // each name its own key.
            const std::string id =
                IdOf(board.Send(EndedAt(Game().bytes, 100 + 30 * round + 7 * i), "Early" + std::to_string(i),
                                kKeyA.substr(0, 31) + static_cast<char>('a' + i)));
            ASSERT_NE(id, "");
            listedBefore[id] = 0;
        }
        // The total is known only after the check; the 0 stored above is replaced here and
        // compared with the restored copy later.
        for (auto& [id, total] : listedBefore) {
            const json run = board.WaitChecked(id);
            ASSERT_EQ(run["status"], "listed") << run.dump();
            total = run["total"];
        }
        // More runs come in all the while the backup is taken.
        std::atomic<bool> stop{false};
        // The backup waits until two of these runs have been accepted, so it surely begins while
        // runs are coming in.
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
        // Join before the next ASSERT: a failing one returns from the test, and destroying a
        // thread that was not joined ends the process.
        sender.join();
        ASSERT_EQ(backup.status, 0) << backup.output;
        EXPECT_FALSE(std::ifstream(copy + ".partial").good());
        EXPECT_FALSE(std::ifstream(copy + "-wal").good()) << "the copy stands alone";

        // Restored: a board on the copy alone.
        const std::string restored = TempDir() + "/restored" + std::to_string(round) + ".db";
        // Only the one file is carried over, so anything the backup had left in a side file would
        // be missing from the restored board.
        WriteFile(restored, ReadWholeFile(copy));
        // With no workers, a run can be listed here only because the copy already held its
        // verdict.
        Board again("sqlite:" + restored, {"--workers", "0"});
        // The late runs are not looked for, since which of them the copy holds depends on timing.
        for (const auto& [id, total] : listedBefore) {
            const json run = again.Get("/api/runs/" + id);
            EXPECT_EQ(run["status"], "listed") << id;
            EXPECT_EQ(run["total"], total) << id;
        }
        EXPECT_EQ(again.Stop(), 0) << again.Output();
    }
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

}  // namespace

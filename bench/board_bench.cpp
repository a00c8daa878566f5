// The world board's figures: runs accepted per second, runs checked per CPU
// second, and GET /api/board's latency under 200 kept-alive readers beside
// 1000 idle connections.
// board_bench REPLAY DATABASE-URL [CHECKER]   (REPLAY: a recorded game, e.g. by
// tools/autoplay steady --record; DATABASE-URL: sqlite:PATH or postgresql://;
// CHECKER: the game binary that checks, the built game by default)
// board_bench --million DATABASE-URL [RUNS]   a store filled through its own code
// with 1 000 000 (or RUNS) listed runs of 100 000 names: a deep page and ranks.
// board_bench --daily DATABASE-URL   midnight: 10 000 starts of the day's run
// from 1000 keys within a minute (100 senders, one start each 0.6 s), checks
// idle: the p99 of a start.
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/checker.h"
#include "board/ids.h"
#include "board/request.h"
#include "board/store.h"
#include "saves/replay_file.h"
#include "tools/fixtures/board_support.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// An accepted check outcome made up here, so that Finish can list a run without the game binary
// having replayed it.
sCheckOutcome Listed(long total, int cleared, int level) {
    sCheckOutcome o;
    o.listed = true;
    o.total = total;
    o.cleared = cleared;
    o.level = level;
    return o;
}

pid_t StartBoard(const std::string& database, int port) {
    const std::string listen = "127.0.0.1:" + std::to_string(port);
    const pid_t pid = fork();
    if (pid == 0) {
        execl(BOARD_BINARY, BOARD_BINARY, "--listen", listen.c_str(), "--database", database.c_str(), "--game",
              GLOWCHAIN_GAME_DIR, "--workers", "0", "--runs-per-minute", "1000000", "--connections-per-address",
              "5000", "--trusted-proxy", "127.0.0.1", static_cast<char*>(nullptr));
        // Reached only if execl failed. _exit leaves out the exit handlers and stdio buffers
        // copied from the parent, which would otherwise run or print twice.
        _exit(127);
    }
    // The predicate holds while the child lives: with WNOHANG, waitpid gives 0 until the child has
    // exited, then reaps it and gives its pid.
    WaitForBoard(port, [pid] { return waitpid(pid, nullptr, WNOHANG) == 0; });
    return pid;
}

// Waits until the process is really gone, since callers go on to open the same database or start a
// new board on the same port.
void StopBoard(pid_t pid) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// Connections that send nothing, opened again as the board closes them (after
// its idle time), until stop.
void HoldIdle(int port, int count, const std::atomic<bool>& stop) {
    // Non-blocking, so connect returns at once and a thousand connections are begun without
    // waiting for one another.
    auto open = [port] {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The result is not needed here: a connection that fails later shows up in poll as an
        // error event and is opened again like a closed one.
        connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        return fd;
    };
    std::vector<pollfd> fds;
    for (int i = 0; i < count; ++i) fds.push_back({open(), POLLIN, 0});
    while (!stop) {
        // The 100 ms limit bounds how long a set stop goes unnoticed when no connection has an
        // event.
        if (poll(fds.data(), fds.size(), 100) <= 0) continue;
        for (pollfd& p : fds) {
            // These connections send no request, so an event means the board closed one or it
            // failed. The slot is refilled in place, which keeps the count steady.
            if (p.revents) {
                close(p.fd);
                p.fd = open();
                p.revents = 0;
            }
        }
    }
    for (pollfd& p : fds) close(p.fd);
}

double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

// 1 000 000 listed runs of 100 000 names, written by the store's own code in
// large transactions; then a deep page and ranks, as a reader asks for them.
int Million(const std::string& database, int runs) {
    // Fills the store in this process, closes it, then measures through a board started on the
    // same database. The fill loop goes in whole batches, so runs has to be a multiple of 10000;
    // main rounds it.
    std::string error;
    std::unique_ptr<cStore> store = OpenStore(database, error);
    if (!store || !store->Migrate(error)) {
        std::fprintf(stderr, "board_bench: %s\n", error.c_str());
        return 1;
    }
    // With 1 000 000 runs each name gets ten of them; with 100 000 or fewer each run has a name of
    // its own.
    const int names = std::min(runs, 100000), batch = 10000;
    const auto filling = Clock::now();
    std::vector<std::string> ids;
    // A store filled by an earlier run is measured as it stands.
    const int from0 = store->Stats().runs >= runs ? runs : 0;
    // The ids handed out during an earlier fill are not known any more, so about a thousand are
    // looked up again by name, 97 names apart.
    if (from0 == runs) {
        for (int i = 0; i < runs; i += 97) {
            for (const sRunRecord& r : store->RunsByName("Player " + std::to_string(i % names), 1)) ids.push_back(r.id);
            if (ids.size() >= 1000) break;
        }
    }
    for (int from = from0; from < runs; from += batch) {
        store->Batch([&] {
            for (int i = from; i < from + batch; ++i) {
                sSubmission run;
                run.name = "Player " + std::to_string(i % names);
                // Made from the same number as the name, so a name comes with the same key in all
                // its runs.
                run.keyHash = Sha256Hex("key " + std::to_string(i % names));
                run.replay = "replay " + std::to_string(i);
                run.replayHash = Sha256Hex(run.replay);
                run.seconds = 60;
                run.now = 1700000000 + i;
                std::string id;
                // The replay text differs for each i, so any answer but kNew means the store is
                // not in the state the figures assume, and the fill stops.
                if (store->Submit(run, id) != eSubmit::kNew) throw std::runtime_error("run not stored");
                // 1000003 is prime, so a million runs get a million different totals, scattered
                // over the order of insertion: run 0 gets 0, run 1 gets 7919, run 127 gets 1005713
                // - 1000003 = 5710. The cast matters because the product passes the range of int
                // long before the last run.
                store->Finish(id, Listed((static_cast<long>(i) * 7919) % 1000003, 3, 2), run.now);
                if (i % 97 == 0) ids.push_back(id);
            }
        });
    }
    if (from0 == 0) std::printf("filled %d runs of %d names in %.0f s\n", runs, names, Ms(filling) / 1000);
    // Closes this process's hold on the database before the board opens it.
    store.reset();

    const int port = FreePort();
    const pid_t board = StartBoard(database, port);
    httplib::Client c("127.0.0.1", port);
    // One connection serves all the requests, so only the first one's time includes connecting.
    c.set_keep_alive(true);
    c.set_read_timeout(60);
    std::vector<double> page, rank;
    // Pages at 50000 and beside it: each a first read, none from the board's cache.
    for (int i = 0; i < 20; ++i) {
        const auto at = Clock::now();
        auto res = c.Get(("/api/board?limit=100&offset=" + std::to_string(50000 + i)).c_str());
        // The size test turns down a 200 answer with few or no rows, which would make the deep
        // page look cheap.
        if (!res || res->status != 200 || res->body.size() < 1000) {
            std::fprintf(stderr, "board_bench: the deep page did not come\n");
            break;
        }
        page.push_back(Ms(at));
    }
    // Takes 50 ids evenly spaced through the list: of 10310 ids, i = 1 reads number 206 and i = 49
    // number 10103.
    for (std::size_t i = 0; i < 50 && i < ids.size(); ++i) {
        const auto at = Clock::now();
        auto res = c.Get(("/api/runs/" + ids[i * ids.size() / 50]).c_str());
        if (!res || res->status != 200 || res->body.find("\"rank\"") == std::string::npos) {
            std::fprintf(stderr, "board_bench: no rank for a run\n");
            break;
        }
        rank.push_back(Ms(at));
    }
    // Stopped before the check for empty results, so no return leaves the child running.
    StopBoard(board);
    std::sort(page.begin(), page.end());
    std::sort(rank.begin(), rank.end());
    if (page.empty() || rank.empty()) return 1;
    std::printf("GET /api/board?limit=100&offset=50000..50019: median %.1f ms, slowest %.1f ms\n",
                page[page.size() / 2], page.back());
    std::printf("GET /api/runs/ID (a run's rank, 50 runs across the board): median %.1f ms, slowest %.1f ms\n",
                rank[rank.size() / 2], rank.back());
    return 0;
}


// Length of the recorded play in milliseconds, 0 for bytes that do not decode.
int PlayMs(const std::string& bytes) {
    sReplay replay;
    std::string why;
    if (DecodeReplay(bytes, replay, why) != eReplayRead::kOk) return 0;
    return static_cast<int>(ReplayRecordedMs(replay));
}

// Every player starting the day's run at 00:00 UTC.
int DailyStarts(const std::string& database) {
    const int port = FreePort();
    const pid_t board = StartBoard(database, port);
    constexpr int kSenders = 100, kEach = 100, kKeys = 1000;
    // One list per sender, all made before the threads start, so each thread appends to its own
    // without a lock.
    std::vector<std::vector<double>> took(kSenders);
    std::atomic<int> ranked{0}, failed{0};
    const auto start = Clock::now();
    std::vector<std::thread> senders;
    for (int t = 0; t < kSenders; ++t) {
        // Sender t begins 6 ms after sender t - 1 and then sends every 600 ms, so together they
        // send one start each 6 ms. The last is due at 594 + 59400 = 59994 ms. t is captured by
        // value because the loop goes on changing it.
        senders.emplace_back([&, t] {
            // The senders' starts spread evenly over the minute.
            const auto first = start + std::chrono::milliseconds(t * 6);
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_read_timeout(30, 0);
            took[t].reserve(kEach);
            // Sender 3 has keys 30 to 39 and no other sender uses them, so two starts of one key
            // are never under way at once.
            for (int i = 0; i < kEach; ++i) {
                // Ten keys a sender, each asking ten times: its first start ranked.
                const int key = (t * kKeys / kSenders) + i % (kKeys / kSenders);
                char hex[33];
                std::snprintf(hex, sizeof hex, "%032x", key + 1);
                const httplib::Headers headers = {{"X-Glowchain-Name", "Player " + std::to_string(key)},
                                                  {"X-Glowchain-Key", hex}};
                // Waits for a fixed point in time, not a fixed pause, so a slow answer does not
                // shift the later starts. A sender that has fallen behind sends at once.
                std::this_thread::sleep_until(first + std::chrono::milliseconds(600 * i));
                const auto at = Clock::now();
                auto res = client.Post("/api/daily/start", headers, "", "application/octet-stream");
                // Failed requests are timed too, so the merged list holds all 10000 times and is
                // never empty when the quantiles are read.
                took[t].push_back(std::chrono::duration<double, std::milli>(Clock::now() - at).count());
                if (!res || res->status != 200) {
                    ++failed;
                    continue;
                }
                if (res->body.find("\"ranked\":true") != std::string::npos) ++ranked;
            }
        });
    }
    for (std::thread& s : senders) s.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    StopBoard(board);
    std::vector<double> all;
    for (const auto& t : took) all.insert(all.end(), t.begin(), t.end());
    std::sort(all.begin(), all.end());
    // Of 10000 sorted times, 0.5 reads index 5000 and 0.99 index 9900; the min keeps a q of 1
    // inside the list.
    const auto at = [&](double q) { return all[std::min(all.size() - 1, static_cast<std::size_t>(q * all.size()))]; };
    std::printf("POST /api/daily/start: %zu starts from %d keys in %.1f s (%.0f per second), %d ranked, %d failed; "
                "median %.1f ms, p99 %.1f ms, slowest %.1f ms\n",
                all.size(), kKeys, seconds, all.size() / seconds, ranked.load(), failed.load(), at(0.5), at(0.99),
                all.back());
    // ranked has to match exactly: a key ranked twice fails the run just as a key never ranked
    // does. The limit of 61 s leaves about a second for answers after the last start at 59.994 s.
    const bool ok = failed == 0 && ranked == kKeys && seconds <= 61 && at(0.99) < 50;
    if (!ok) std::printf("board_bench: the day's starts missed their figures (within 60 s, p99 under 50 ms, one ranked a key)\n");
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Without this, writing to a connection the board has closed would end the bench. An ignored
    // signal stays ignored across exec, so the board inherits it.
    signal(SIGPIPE, SIG_IGN);
    // The mode words are tested first because this form has as many arguments as REPLAY
    // DATABASE-URL.
    if (argc == 3 && std::string(argv[1]) == "--daily") return DailyStarts(argv[2]);
    // RUNS is rounded down to whole batches of 10000, with one batch as the least: 25000 becomes
    // 20000, and 5000 becomes 10000.
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--million")
        return Million(argv[2], argc == 4 ? std::max(10000, std::atoi(argv[3]) / 10000 * 10000) : 1000000);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: board_bench REPLAY DATABASE-URL [CHECKER] | --million DATABASE-URL [RUNS] | --daily DATABASE-URL\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string game((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string database = argv[2];
    sReplay decoded;
    std::string why;
    // Decoded before anything is started, so a bad replay ends the bench here; the frame count is
    // used again below to cut the game into runs.
    if (DecodeReplay(game, decoded, why) != eReplayRead::kOk) {
        std::fprintf(stderr, "board_bench: %s: %s\n", argv[1], why.c_str());
        return 1;
    }

    // Runs checked per CPU second: the check as the board runs it, on the whole game.
    {
        sCheckerConfig config;
        config.binary = argc == 4 ? argv[3] : GLOWCHAIN_BINARY;
        config.gameDir = GLOWCHAIN_GAME_DIR;
        config.cpuSeconds = 120;
        config.wallSeconds = 300;
        double cpu = 0;
        const int rounds = 3;
        for (int i = 0; i < rounds; ++i) {
            const sCheckRun run = CheckReplay(config, game);
            if (!run.outcome.listed) {
                std::fprintf(stderr, "board_bench: the check refused the game: %s\n", RefusalWords(run.outcome.refusal, run.outcome.detail).c_str());
                return 1;
            }
            cpu += run.cpuSeconds;
        }
        // If three rounds took 6 s of CPU, that is 0.5 runs per CPU second, and for a 300 s game
        // 150 game seconds per CPU second.
        const double gameSeconds = PlayMs(game) / 1000.0;
        std::printf("check of a %.0f s game (%zu bytes): %.3f s of CPU; %.2f runs of it per CPU second, "
                    "%.0f game seconds per CPU second\n",
                    gameSeconds, game.size(), cpu / rounds, rounds / cpu, gameSeconds * rounds / cpu);
    }

    // Distinct runs: the game ended at every frame from the 200th on.
    std::vector<std::string> runs;
    // At most 2000 runs: a game of 1000 frames gives 800, one of 200 frames or fewer gives none.
    for (std::uint32_t last = 200; last < decoded.frameCount && runs.size() < 2000; ++last)
        runs.push_back(EndedAt(game, last));
    const int port = FreePort();
    pid_t board = StartBoard(database, port);

    // Runs accepted per second: 8 senders, 50 names each sending runs of their own.
    {
        std::atomic<std::size_t> next{0};
        std::atomic<int> accepted{0};
        const auto start = Clock::now();
        std::vector<std::thread> senders;
        for (int t = 0; t < 8; ++t) {
            senders.emplace_back([&, t] {
                httplib::Client c("127.0.0.1", port);
                // The atomic increment hands each run to exactly one sender; a sender leaves when
                // its number is past the end.
                for (std::size_t i; (i = next++) < runs.size();) {
                    // Name and key both come from i % 400, so a name is always sent with the same
                    // key.
                    const std::string name = "Player" + std::to_string(i % 400);
                    const std::string key = std::string(32, 'a') + std::to_string(1000 + i % 400);
                    // Each from an address of its own, as players are: one address's queue holds 20.
                    const std::string address = "10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256);
                    httplib::Headers h = {
                        {"X-Glowchain-Name", name}, {"X-Glowchain-Key", key}, {"X-Forwarded-For", address}};
                    auto res = c.Post("/api/runs", h, runs[i], "application/octet-stream");
                    // 202 means taken in but not yet checked. Other answers are not retried, so
                    // the printed count can be below the number of runs.
                    if (res && res->status == 202) ++accepted;
                }
                (void)t;
            });
        }
        for (auto& s : senders) s.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("accepted %d runs in %.2f s: %.0f runs per second (8 senders)\n", accepted.load(), seconds,
                    accepted / seconds);
    }
    // The board has to be gone before this process opens the database and works through its queue.
    StopBoard(board);

    // Every run listed, as after their checks, and the bytes each takes in the store.
    {
        std::string error;
        std::unique_ptr<cStore> store = OpenStore(database, error);
        if (!store) {
            std::fprintf(stderr, "board_bench: %s\n", error.c_str());
            return 1;
        }
        sClaim claim;
        const std::int64_t now = time(nullptr);
        int i = 0;
        // Does the workers' part: claims waiting runs until none is left and finishes each at
        // once. The totals run from 1000 to 5999, for example 1000 + 2919 = 3919 for the second
        // run.
        while (store->Claim(now, now + 60, claim))
            store->Finish(claim.id, Listed(1000 + (i++ * 7919) % 5000, 1, 2), now);
        // Counts the whole store, so runs already in the database before this bench weigh in the
        // averages.
        const sStoreStats stats = store->Stats();
        std::printf("stored %ld runs: %.0f bytes of replay per run", stats.runs,
                    stats.runs ? static_cast<double>(stats.replayBytes) / stats.runs : 0.0);
        if (database.rfind("sqlite:", 0) == 0) {
            std::error_code ec;
            const std::string path = database.substr(7);
            // SQLite's write-ahead log is added because pages not yet moved into the main file are
            // kept there.
            const auto size = fs::file_size(path, ec) + fs::file_size(path + "-wal", ec);
            std::printf(", %.0f bytes of database file per run", static_cast<double>(size) / stats.runs);
        }
        std::printf("\n");
    }

    // 200 readers, each on its own kept-alive connection, reading the first page
    // for 5 s, while 1000 connections stay open and idle.
    board = StartBoard(database, port);
    {
        std::atomic<bool> stopIdle{false};
        std::thread idle(HoldIdle, port, 1000, std::cref(stopIdle));
        // Gives the idle connections time to be set up before the readers are measured.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::mutex m;
        std::vector<double> latencies;
        std::atomic<int> failures{0};
        // One end shared by all readers, fixed before they start. A request begun just before it
        // is still finished and counted.
        const auto end = Clock::now() + std::chrono::seconds(5);
        std::vector<std::thread> readers;
        for (int t = 0; t < 200; ++t) {
            readers.emplace_back([&] {
                httplib::Client c("127.0.0.1", port);
                c.set_keep_alive(true);
                c.set_read_timeout(5);
                // Collected per reader and merged once at the end, so the readers do not wait on
                // the lock while they are being timed.
                std::vector<double> mine;
                while (Clock::now() < end) {
                    const auto at = Clock::now();
                    auto res = c.Get("/api/board?limit=100");
                    if (!res || res->status != 200) ++failures;
                    mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - at).count());
                }
                std::lock_guard<std::mutex> lock(m);
                latencies.insert(latencies.end(), mine.begin(), mine.end());
            });
        }
        for (auto& r : readers) r.join();
        // Only after the readers are done, so the idle connections are there for the whole
        // measurement. The join has to come before stopIdle goes out of scope, as the thread holds
        // a reference to it.
        stopIdle = true;
        idle.join();
        std::sort(latencies.begin(), latencies.end());
        // Of 1001 sorted times, 0.5 reads index 500 and 0.99 index 990; with no times at all it
        // gives 0.
        auto pct = [&](double p) { return latencies.empty() ? 0.0 : latencies[static_cast<std::size_t>(p * (latencies.size() - 1))]; };
        std::printf("GET /api/board?limit=100, 200 kept-alive readers and 1000 idle connections: %zu requests in 5 s (%.0f per second), "
                    "median %.1f ms, 99th percentile %.1f ms, %d failed\n",
                    latencies.size(), latencies.size() / 5.0, pct(0.5), pct(0.99), failures.load());
    }
    StopBoard(board);
    // These figures are only printed, not judged: unlike --daily, slow or failed requests do not
    // change the exit code.
    return 0;
}

// The world board's figures: runs accepted per second, runs checked per CPU
// second, and GET /api/board's latency under 200 parallel readers.
// board_bench REPLAY DATABASE-URL [CHECKER]   (REPLAY: a recorded game, e.g. by
// tools/autoplay steady --record; DATABASE-URL: sqlite:PATH or postgresql://;
// CHECKER: the game binary that checks, the built game by default)
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/checker.h"
#include "board/store.h"
#include "saves/replay_file.h"
#include "tests/board/board_support.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

pid_t StartBoard(const std::string& database, int port) {
    const std::string listen = "127.0.0.1:" + std::to_string(port);
    const pid_t pid = fork();
    if (pid == 0) {
        execl(BOARD_BINARY, BOARD_BINARY, "--listen", listen.c_str(), "--database", database.c_str(), "--game",
              GLOWCHAIN_GAME_DIR, "--workers", "0", "--runs-per-minute", "1000000", static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int i = 0; i < 200; ++i) {
        httplib::Client c("127.0.0.1", port);
        if (c.Get("/api/board")) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return pid;
}

void StopBoard(pid_t pid) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

int PlayMs(const std::string& bytes) {
    sReplay replay;
    std::string why;
    if (DecodeReplay(bytes, replay, why) != eReplayRead::kOk) return 0;
    return static_cast<int>(ReplayRecordedMs(replay));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: board_bench REPLAY DATABASE-URL [CHECKER]\n");
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    std::ifstream in(argv[1], std::ios::binary);
    const std::string game((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string database = argv[2];
    sReplay decoded;
    std::string why;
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
                std::fprintf(stderr, "board_bench: the check refused the game: %s\n", run.outcome.reason.c_str());
                return 1;
            }
            cpu += run.cpuSeconds;
        }
        const double gameSeconds = PlayMs(game) / 1000.0;
        std::printf("check of a %.0f s game (%zu bytes): %.3f s of CPU; %.2f runs of it per CPU second, "
                    "%.0f game seconds per CPU second\n",
                    gameSeconds, game.size(), cpu / rounds, rounds / cpu, gameSeconds * rounds / cpu);
    }

    // Distinct runs: the game ended at every frame from the 200th on.
    std::vector<std::string> runs;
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
                for (std::size_t i; (i = next++) < runs.size();) {
                    const std::string name = "Player" + std::to_string(i % 400);
                    const std::string key = std::string(32, 'a') + std::to_string(1000 + i % 400);
                    httplib::Headers h = {{"X-Glowchain-Name", name}, {"X-Glowchain-Key", key}};
                    auto res = c.Post("/api/runs", h, runs[i], "application/octet-stream");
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
        while (store->Claim(now, now + 60, claim))
            store->Finish(claim.id, true, "", 1000 + (i++ * 7919) % 5000, 1, 2, now);
        const sStoreStats stats = store->Stats();
        std::printf("stored %ld runs: %.0f bytes of replay per run", stats.runs,
                    stats.runs ? static_cast<double>(stats.replayBytes) / stats.runs : 0.0);
        if (database.rfind("sqlite:", 0) == 0) {
            std::error_code ec;
            const std::string path = database.substr(7);
            const auto size = fs::file_size(path, ec) + fs::file_size(path + "-wal", ec);
            std::printf(", %.0f bytes of database file per run", static_cast<double>(size) / stats.runs);
        }
        std::printf("\n");
    }

    // 200 readers, each on its own connection, reading the first page for 5 s.
    board = StartBoard(database, port);
    {
        std::mutex m;
        std::vector<double> latencies;
        std::atomic<int> failures{0};
        const auto end = Clock::now() + std::chrono::seconds(5);
        std::vector<std::thread> readers;
        for (int t = 0; t < 200; ++t) {
            readers.emplace_back([&] {
                httplib::Client c("127.0.0.1", port);
                c.set_keep_alive(true);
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
        std::sort(latencies.begin(), latencies.end());
        auto pct = [&](double p) { return latencies.empty() ? 0.0 : latencies[static_cast<std::size_t>(p * (latencies.size() - 1))]; };
        std::printf("GET /api/board?limit=100, 200 parallel readers: %zu requests in 5 s (%.0f per second), "
                    "median %.1f ms, 99th percentile %.1f ms, %d failed\n",
                    latencies.size(), latencies.size() / 5.0, pct(0.5), pct(0.99), failures.load());
    }
    StopBoard(board);
    return 0;
}

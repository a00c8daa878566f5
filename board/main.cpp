// glowchain-board: a world board that lists only runs it has replayed itself.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "board/admin.h"
#include "board/context.h"
#include "board/dates.h"
#include "board/log.h"
#include "board/metrics.h"
#include "board/rate_limit.h"
#include "board/request.h"
#include "board/queue.h"
#include "board/server.h"
#include "base/constants.h"
#include "io/whole_number.h"

namespace fs = std::filesystem;

namespace {

// The caller picks the stream: standard output when --help asked for the text, standard error when
// a bad option brought it up.
void Usage(FILE* out) {
    std::fprintf(out,
                 "Usage: glowchain-board [options]\n"
                 "\n"
                 "A world board for Glowchain: every listed score is a replay the board has\n"
                 "checked with the game's own headless check.\n"
                 "\n"
                 "  --listen HOST:PORT  where to serve HTTP (default 127.0.0.1:8090)\n"
                 "  --database URL      sqlite:PATH (default sqlite:board.db) or a PostgreSQL URI,\n"
                 "                      postgresql:// alone taking libpq's PG* variables\n"
                 "  --game DIR          the game folder the runs must have been played with\n"
                 "  --checker PATH      the game binary that checks (default: the one beside this)\n"
                 "  --check-reads PATH  a file or folder the check may also read and run, for a\n"
                 "                      checker that is a wrapper (repeatable; by default it\n"
                 "                      reads only the game folder, the library folders, its\n"
                 "                      own binary and its own temporary folder)\n"
                 "  --workers N         check processes at once (default: one less than the cores;\n"
                 "                      0: serve only, other machines check)\n"
                 "  --worker-only       serve nothing: only check pending runs\n"
                 "  --web DIR           also serve the web build from DIR under /play/\n"
                 "  --check-seconds N   a check's CPU time, twice it its wall time (default 10)\n"
                 "  --lease-seconds N   how long a worker holds a run it checks (default: the\n"
                 "                      check's wall time and 10 s), on the database's clock\n"
                 "  --runs-per-minute N runs taken from one key or address a minute (default 30)\n"
                 "  --trusted-proxy ADDR a reverse proxy whose X-Forwarded-For names the client\n"
                 "                      (repeatable; from no one else is that header believed)\n"
                 "  --max-connections N connections open at once, in all (default 4000)\n"
                 "  --connections-per-address N  at once from one address or IPv6 /64 (default 64)\n"
                 "  --http-threads N    threads serving HTTP, each with a store connection (default 4)\n"
                 "  --refused-bytes-per-address N  bytes of refused replays kept for one address\n"
                 "                      (default 16 MiB); the oldest verdict's go first\n"
                 "  --refused-bytes N   bytes of refused replays kept in all (default 512 MiB)\n"
                 "  --replay-bytes-per-address N  bytes of replays taken from one address in a\n"
                 "                      day (default 64 MiB); 429 past it\n"
                 "  --metrics-from ADDR also answer GET /metrics to this address (repeatable;\n"
                 "                      loopback always may)\n"
                 "  --ranked-live-only  rank only live runs (started from this board and sent in\n"
                 "                      their time); offline runs are still listed, unranked\n"
                 "  --help              print this text and exit\n"
                 "\n"
                 "glowchain-board admin COMMAND ...: moderation and backups (admin --help).\n");
}

// Resolves the running binary's own link, so the default game folder and checker are looked for
// beside the program and not in the working directory. If the link cannot be read, the working
// directory stands in.
fs::path SelfDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path(".") : exe.parent_path();
}

// The game folder holds the level list: beside the board in a build (game/), or the
// installed data folder.
std::string DefaultGameDir(const fs::path& self) {
    // The first folder that holds the level list wins, so the order matters when several exist.
    // canonical() removes the ".." parts; should it fail, it gives an empty path, which main
    // treats like no folder found.
    for (const fs::path& dir : {self / ".." / "game", self / "game", self / ".." / "share" / "glowchain"}) {
        std::error_code ec;
        if (fs::exists(dir / kLevelListFile, ec)) return fs::canonical(dir, ec).string();
    }
    return "";
}

// Looks beside the board first, then one folder up, and takes the first path this process may
// execute. An empty result is no error yet, because --checker may still name one; main tests the
// final choice.
std::string DefaultChecker(const fs::path& self) {
    for (const fs::path& exe : {self / "glowchain", self / ".." / "glowchain"}) {
        if (access(exe.c_str(), X_OK) == 0) {
            std::error_code ec;
            return fs::canonical(exe, ec).string();
        }
    }
    return "";
}

}  // namespace

// Sets defaults first, lets the options override them, then checks what depends on several options
// or on the disk, and last hands the finished config to RunBoard. Every setting refused here ends
// the program with status 2 before anything is served.
int main(int argc, char** argv) {
    // Must come before the option loop, which would refuse "admin" as an unknown option. RunAdmin
    // gets just the words after it: for "glowchain-board admin X Y", argc is 4 and it is passed 2
    // words, starting at X.
    if (argc > 1 && std::strcmp(argv[1], "admin") == 0) return RunAdmin(argc - 2, argv + 2);
    sBoardConfig config;
    // hardware_concurrency() may return 0 when the count is unknown, so the subtraction is done
    // only above 1: 8 cores give 7 workers, while 1 or 0 give 1.
    const unsigned cores = std::thread::hardware_concurrency();
    config.workers = cores > 1 ? static_cast<int>(cores) - 1 : 1;
    const fs::path self = SelfDir();
    std::string game = DefaultGameDir(self);
    std::string checker = DefaultChecker(self);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but stands last matches none of its branches and falls
        // through to the final else, so argv is not read past its end.
        const bool hasValue = i + 1 < argc;
        // Moves i on to the value, and the loop's own ++i then steps past it. Call it once per
        // option at most, and only after hasValue: a second call would swallow the next option.
        auto value = [&]() -> std::string { return argv[++i]; };
        long n = 0;
        if (arg == "--help") {
            Usage(stdout);
            return 0;
        } else if (arg == "--worker-only") {
            config.workerOnly = true;
        } else if (arg == "--ranked-live-only") {
            config.rankedLiveOnly = true;
        } else if (arg == "--listen" && hasValue) {
            const std::string text = value();
            if (!ParseListen(text, config.host, config.port)) {
                std::fprintf(stderr, "glowchain-board: --listen takes HOST:PORT, not %s\n", text.c_str());
                return 2;
            }
        } else if (arg == "--database" && hasValue) {
            config.database = value();
        } else if (arg == "--game" && hasValue) {
            game = value();
        } else if (arg == "--checker" && hasValue) {
            checker = value();
        } else if (arg == "--check-reads" && hasValue) {
            std::error_code ec;
            // Relative paths are resolved against the working directory at start. The option adds
            // to a list, so repeating it keeps the earlier paths.
            const fs::path path = fs::absolute(value(), ec);
            if (ec || path.empty()) {
                std::fprintf(stderr, "glowchain-board: --check-reads takes a path\n");
                return 2;
            }
            config.checker.alsoReads.push_back(path.string());
        } else if (arg == "--web" && hasValue) {
            config.webDir = value();
        } else if (arg == "--lease-seconds" && hasValue) {
            // ParseCount is given the upper limit and fills n; the lower limit of 1 is tested
            // here. The || order matters, since n is worth reading only once parsing has
            // succeeded.
            if (!ParseCount(value(), 86400, n) || n < 1) {
                std::fprintf(stderr, "glowchain-board: --lease-seconds takes 1 to 86400\n");
                return 2;
            }
            config.leaseSeconds = static_cast<int>(n);
        } else if (arg == "--workers" && hasValue) {
            // No lower test here, unlike its neighbours: 0 is a real setting, for a board that
            // serves and leaves the checking to other machines. Its clash with --worker-only is
            // caught after the loop.
            if (!ParseCount(value(), 256, n)) {
                std::fprintf(stderr, "glowchain-board: --workers takes 0 to 256\n");
                return 2;
            }
            config.workers = static_cast<int>(n);
        } else if (arg == "--check-seconds" && hasValue) {
            if (!ParseCount(value(), 3600, n) || n < 1) {
                std::fprintf(stderr, "glowchain-board: --check-seconds takes 1 to 3600\n");
                return 2;
            }
            config.checker.cpuSeconds = static_cast<int>(n);
            // The wall limit follows the CPU limit, so both change together: --check-seconds 15
            // allows 15 s of CPU time and 30 s of wall time.
            config.checker.wallSeconds = 2 * static_cast<int>(n);
        } else if (arg == "--metrics-from" && hasValue) {
            const std::string address = value();
            // Goes straight into the metrics' own list and not into config. The call also does the
            // checking: false means the text is no IPv4 or IPv6 address.
            if (!MetricsAllowFrom(address)) {
                std::fprintf(stderr, "glowchain-board: --metrics-from takes an IPv4 or IPv6 address, not %s\n",
                             address.c_str());
                return 2;
            }
        } else if (arg == "--runs-per-minute" && hasValue) {
            if (!ParseCount(value(), 1000000, n) || n < 1) {
                std::fprintf(stderr, "glowchain-board: --runs-per-minute takes 1 to 1000000\n");
                return 2;
            }
            config.runsPerMinute = static_cast<int>(n);
        } else if (arg == "--trusted-proxy" && hasValue) {
            const std::string text = value();
            // An empty result marks text that is no address. The list keeps the normalised form,
            // not the text as typed.
            if (NormalAddress(text).empty()) {
                std::fprintf(stderr, "glowchain-board: --trusted-proxy takes an IP address, not %s\n", text.c_str());
                return 2;
            }
            config.trustedProxies.push_back(NormalAddress(text));
        } else if (arg == "--max-connections" && hasValue) {
            if (!ParseCount(value(), 1000000, n) || n < 1) {
                std::fprintf(stderr, "glowchain-board: --max-connections takes 1 to 1000000\n");
                return 2;
            }
            config.maxConnections = static_cast<int>(n);
        } else if (arg == "--connections-per-address" && hasValue) {
            if (!ParseCount(value(), 1000000, n) || n < 1) {
                std::fprintf(stderr, "glowchain-board: --connections-per-address takes 1 to 1000000\n");
                return 2;
            }
            config.connectionsPerAddress = static_cast<int>(n);
        } else if ((arg == "--refused-bytes-per-address" || arg == "--refused-bytes") && hasValue) {
            if (!ParseCount(value(), 1L << 40, n)) {
                std::fprintf(stderr, "glowchain-board: %s takes 0 to 2^40\n", arg.c_str());
                return 2;
            }
            // The two limits are set as a pair, so each option passes the other's current figure
            // back in. That way either can be given alone, or both in any order, without one
            // undoing the other.
            if (arg == "--refused-bytes")
                SetRefusedRoom(RefusedRoomPerAddress(), n);
            else
                SetRefusedRoom(n, RefusedRoomInAll());
        } else if (arg == "--replay-bytes-per-address" && hasValue) {
            if (!ParseCount(value(), 1L << 40, n)) {
                std::fprintf(stderr, "glowchain-board: --replay-bytes-per-address takes 0 to 2^40\n");
                return 2;
            }
            // Like the refused-replay limits, this is set directly and is not part of config, so
            // it has to happen before RunBoard starts.
            SetReplayRoomPerAddress(n);
        } else if (arg == "--http-threads" && hasValue) {
            if (!ParseCount(value(), 256, n) || n < 1) {
                std::fprintf(stderr, "glowchain-board: --http-threads takes 1 to 256\n");
                return 2;
            }
            config.httpThreads = static_cast<int>(n);
        } else {
            // Reached both by names the board does not know and by known options whose value is
            // missing, hence the wording of the message.
            std::fprintf(stderr, "glowchain-board: unknown or incomplete option %s\n", arg.c_str());
            Usage(stderr);
            return 2;
        }
    }
    // Tested after the loop because the two options may come in either order. The default is at
    // least one worker, so only an explicit --workers 0 leads here.
    if (config.workerOnly && config.workers < 1) {
        std::fprintf(stderr, "glowchain-board: --worker-only needs at least one worker\n");
        return 2;
    }
    std::error_code ec;
    // Covers both a default that was not found and a --game folder without the level list. Passing
    // ec makes a path that cannot be examined count as missing instead of throwing.
    if (game.empty() || !fs::exists(fs::path(game) / kLevelListFile, ec)) {
        std::fprintf(stderr, "glowchain-board: no game folder (one holding %s); name it with --game DIR\n",
                     kLevelListFile);
        return 2;
    }
    // Repeats the execute test of DefaultChecker because --checker takes its path unchecked.
    if (checker.empty() || access(checker.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "glowchain-board: no game binary to check with; name it with --checker PATH\n");
        return 2;
    }
    // Both paths are tied to the working directory at start, so a process running in another
    // folder can still use them.
    config.checker.gameDir = fs::absolute(game, ec).string();
    config.checker.binary = fs::absolute(checker, ec).string();
    // For the tests of a day's and a week's boards only: never set on a real board.
    if (const char* clock = std::getenv("GLOWCHAIN_BOARD_TEST_NOW")) {
        // Text that does not parse, or lies outside 0 to 2^40, stops the start; otherwise a test
        // would run on the real clock without noticing.
        long long at = 0;
        if (!ParseWholeNumber(clock, 0, 1LL << 40, at)) {
            std::fprintf(stderr, "glowchain-board: GLOWCHAIN_BOARD_TEST_NOW takes unix seconds\n");
            return 2;
        }
        // Set before RunBoard, so the board starts with the test time already in place, and logged
        // so that the journal shows it.
        SetBoardClock(at);
        LogEvent("test_clock", {{"now", UtcDate(at)}});
    }
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR leaves the config's own default in place.
    if (tmp && *tmp) config.checker.tempRoot = tmp;
    return RunBoard(config);
}

// The copy rule's two errors, measured without a board: many honest games of
// the scripted players (tools/fixtures/copy_kinds.h) and every kind of copy of
// some of them, each checked by the game as the board checks it; the
// similarity of every honest pair (its largest) and of each copy to its
// original (its smallest). copy_figures [GAMES] (started anywhere; the game's
// folder is the build's).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/copies.h"
#include "tools/fixtures/copy_kinds.h"

// POSIX leaves this declaration to the program. Run hands it to posix_spawn, so each child sees
// the same environment variables as this process.
extern char** environ;
namespace fs = std::filesystem;

namespace {

// Whether the index would offer the one for the other: a bucket key in common.
bool Meet(const sPlay& a, const sPlay& b) {
    // One shared key is enough, however many each play has; a play without keys meets nothing.
    const std::vector<std::int64_t> ka = CopyBands(a), kb = CopyBands(b);
    for (std::int64_t k : ka)
        if (std::find(kb.begin(), kb.end(), k) != kb.end()) return true;
    return false;
}

// Returns the child's exit status, or -1 when it could not be started or was ended by a signal, so
// callers need only compare with 0. A relative program path is resolved from dir, since
// posix_spawn does not search PATH.
int Run(const std::vector<std::string>& args, const std::string& dir) {
    std::vector<char*> argv;
    // argv needs writable char pointers, so they point into this copy, which must be complete
    // before the first data() is taken and must outlive the spawn.
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The child inherits the working directory of the moment it is spawned, so the whole process
    // moves to dir and back. Another thread using relative paths meanwhile would look in the wrong
    // folder.
    const std::string here = fs::current_path();
    fs::current_path(dir);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    fs::current_path(here);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// Check starts a child to read them. A longer file already there is truncated first.
void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

struct sChecked {
    bool listed = false;
    long total = 0;
    sPlay play;
};

// The exit status alone decides listed; total and play come from the result file the child leaves
// beside the recording.
sChecked Check(const std::string& replay, const std::string& dir) {
    const std::string result = replay + ".result";
    sChecked c;
    c.listed = Run({GLOWCHAIN_BINARY, "--replay", replay, "--check", "--result", result}, dir) == 0;
    const std::string text = Read(result);
    // The newline ties the match to the start of a line, and 7 is the length of the whole pattern:
    // a line total=1250 gives 1250. Without such a line total stays 0.
    const std::size_t at = text.find("\ntotal=");
    if (at != std::string::npos) c.total = std::atol(text.c_str() + at + 7);
    c.play = PlayOf(text);
    return c;
}

long Floor() {
    const char* f = std::getenv("COPY_FLOOR");
    // Text that is not a number counts as 0, which exempts no game whose total is 0 or more.
    return f ? std::atol(f) : kCopyFloor;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::string dir = fs::temp_directory_path() / ("copy-figures-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::vector<sChecked> games;
    std::vector<std::string> bytes;
    for (const auto& args : HonestGames(count, dir)) {
        std::vector<std::string> command = {AUTOPLAY_BINARY};
        command.insert(command.end(), args.begin(), args.end());
        if (Run(command, GLOWCHAIN_GAME_DIR) != 0) std::fprintf(stderr, "autoplay failed\n");
        // Both vectors grow together, even after a failed autoplay, so one index names the same
        // game in each.
        bytes.push_back(Read(args.back()));
        games.push_back(Check(args.back(), GLOWCHAIN_GAME_DIR));
    }
    std::vector<std::pair<double, std::pair<int, int>>> pairs;
    double worst = 0;
    int worstA = -1, worstB = -1, compared = 0, exempt = 0, met = 0;
    for (std::size_t a = 0; a < games.size(); ++a) {
        if (games[a].total < Floor()) ++exempt;
        for (std::size_t b = a + 1; b < games.size(); ++b) {
            // With 200 games and 20 of them below the floor, 180 * 179 / 2 = 16110 pairs are
            // compared.
            if (games[a].total < Floor() || games[b].total < Floor()) continue;
            ++compared;
            const double s = PlaySimilarity(games[a].play, games[b].play);
            met += Meet(games[a].play, games[b].play);
            pairs.push_back({s, {static_cast<int>(a), static_cast<int>(b)}});
            // The first of equally similar pairs is kept; if no pair is above 0, both indices
            // print as -1.
            if (s > worst) {
                worst = s;
                worstA = static_cast<int>(a);
                worstB = static_cast<int>(b);
            }
        }
    }
    std::printf("honest games: %zu, %d below the floor of %ld; %d pairs compared, most similar %.3f (%d and %d); "
                "%d pairs met in the index\n",
                games.size(), exempt, Floor(), compared, worst, worstA, worstB, met);
    // Sorting through reverse iterators puts the largest similarity first, so the listing below
    // shows the most alike pairs.
    std::sort(pairs.rbegin(), pairs.rend());
    for (std::size_t k = 0; k < pairs.size() && k < 8 && std::getenv("COPY_FIGURES_VERBOSE"); ++k) {
        const int a = pairs[k].second.first, b = pairs[k].second.second;
        std::printf("  %.3f: %d (%d s, total %ld) and %d (%d s, total %ld)\n", pairs[k].first, a, games[a].play.seconds,
                    games[a].total, b, games[b].play.seconds, games[b].total);
    }
    // Copies of the honest games above the floor, up to ten victims.
    for (const sCopyKind& kind : CopyKinds()) {
        // A kind with no copy compared prints 1.000 here.
        double least = 1;
        int made = 0, listed = 0, missed = 0, refused = 0;
        for (std::size_t v = 0; v < games.size() && made < 10; ++v) {
            if (games[v].total < Floor()) continue;
            // The second recording is the one seven places on, wrapping at the end: of 200 games,
            // victim 195 is paired with game 2.
            const std::string copy = kind.make(bytes[v], bytes[(v + 7) % bytes.size()]);
            const std::string path = dir + "/copy";
            Write(path, copy);
            const sChecked c = Check(path, GLOWCHAIN_GAME_DIR);
            // A copy that does not check out uses up none of the ten places, so the next victim is
            // tried.
            if (!c.listed) continue;
            ++listed;
            ++made;
            // Such a copy counts as checked out but is not compared, so the columns need not add
            // up: of 10 checked out, 1 below the floor, 2 not met and 6 refused leave 1 that met
            // but stayed under kCopyThreshold.
            if (c.total < Floor()) continue;
            const double sim = PlaySimilarity(c.play, games[v].play);
            least = std::min(least, sim);
            const bool met = Meet(c.play, games[v].play);
            missed += !met;
            refused += met && sim >= kCopyThreshold;
            if (std::getenv("COPY_FIGURES_VERBOSE"))
                std::printf("  %zu: total %ld, the copy's %ld, similarity %.3f\n", v, games[v].total, c.total, sim);
        }
        std::printf("%-62s checked out %2d, least similar %.3f, refused %2d, not met in the index %d\n", kind.what,
                    listed, least, refused, missed);
    }
    fs::remove_all(dir);
    return 0;
}

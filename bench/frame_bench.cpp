// Frame cost at full load against a bare reference that draws the same quads,
// and start-up from process start to the first presented frame against a bare
// window's.
#include <GL/glew.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/frame.h"
#include "core/display.h"
#include "core/window_mode.h"
#include "bench/reference.h"
#include "base/constants.h"
#include "game/world.h"
#include "ghost/ghost.h"
#include "render/texture.h"
#include "saves/course.h"
#include "tools/fixtures/full_load.h"

namespace {

// Rounds of CompareStartUps; each starts all three probes once, so ten rounds make thirty
// processes.
constexpr int kStartUpPairs = 10;

// glFinish holds the loop until the GL has carried out the frame's commands. Without it the time
// would cover little more than queueing them. BM_BareReference ends its frames the same way, so
// the two can be divided.
void BM_WorldUpdateFullLoad(benchmark::State& state) {
    for (auto _ : state) {
        BeginFrame();
        gWorld.Update();
        glFinish();
    }
    state.counters["quads"] = static_cast<double>(ReferenceQuadCount());
}

// The same with a ghost raced: its ship before the world, the pace after it.
void BM_WorldUpdateFullLoadWithGhost(benchmark::State& state) {
    for (auto _ : state) {
        BeginFrame();
        DrawGhost(gElapsedMs);
        gWorld.Update();
        DrawPace(gElapsedMs);
        glFinish();
    }
}

void BM_BareReference(benchmark::State& state) {
    for (auto _ : state) {
        BeginFrame();
        DrawReference();
        glFinish();
    }
    state.counters["quads"] = static_cast<double>(ReferenceQuadCount());
}

// One start from fork to the probe's first presented frame, through exec and
// dynamic loading: wall and CPU milliseconds; negative when it presented none.
struct sStart {
    double wallMs = -1;
    double cpuMs = -1;
};

// The child's standard output goes into a pipe, and the clock stops when the probe's message
// arrives there. A null argument simply ends the probe's argument list early.
sStart TimeStart(const char* probe, const char* argument) {
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        if (chdir(GLOWCHAIN_GAME_DIR) != 0) _exit(127);
        execl(probe, probe, argument, static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent's copy of the write end must go, or read would never report the end of the pipe
    // for a probe that dies without its message.
    close(fds[1]);
    std::string out;
    char buffer[256];
    ssize_t n;
    // The message may arrive split over two reads, so the search runs over everything gathered so
    // far.
    while (out.find("first frame presented") == std::string::npos && (n = read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    auto end = std::chrono::steady_clock::now();
    close(fds[0]);
    struct rusage usage {};
    // The wall time was taken before this wait and leaves out the probe's exit; the CPU time
    // covers the process's whole life.
    wait4(pid, nullptr, 0, &usage);
    sStart result;
    if (out.find("first frame presented") == std::string::npos) return result;
    result.wallMs = std::chrono::duration<double, std::milli>(end - start).count();
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    result.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    return result;
}

// Takes a copy because it sorts. For an even count it averages the middle two, so ten values give
// the mean of indices 4 and 5. The list must not be empty.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The game's start-up against a bare SDL OpenGL window with the audio device
// open, and against the same window drawing a picture as large as the splash
// first: the three in turn, so that all meet the same load of the machine.
bool CompareStartUps(int rounds) {
    struct sProbe {
        const char* name;
        const char* path;
        const char* argument;
        std::vector<double> wall, cpu;
    };
    sProbe probes[] = {{"game", STARTUP_PROBE, nullptr, {}, {}},
                       {"bare SDL OpenGL window", BARE_WINDOW_PROBE, nullptr, {}, {}},
                       {"bare window drawing a 1024x1024 mipmapped picture", BARE_WINDOW_PROBE, "splash", {}, {}}};
    constexpr int kProbes = 3;
    for (int i = 0; i < rounds; ++i) {
        for (int k = 0; k < kProbes; ++k) {
            // Shifts the order by one each round: 0 1 2, then 1 2 0, then 2 0 1, so no probe
            // always follows the same pause or comes first every time.
            sProbe& probe = probes[(i + k) % kProbes];
            sStart s = TimeStart(probe.path, probe.argument);
            if (s.wallMs < 0) {
                std::printf("start-up: the %s did not present a frame\n", probe.name);
                return false;
            }
            probe.wall.push_back(s.wallMs);
            probe.cpu.push_back(s.cpuMs);
        }
    }
    std::printf("start-up to the first presented frame, medians of %d alternating runs each:\n", rounds);
    for (const sProbe& probe : probes)
        std::printf("  %s: %.0f ms wall, %.0f ms CPU\n", probe.name, Median(probe.wall), Median(probe.cpu));
    const double bareWall = Median(probes[1].wall), bareCpu = Median(probes[1].cpu);
    std::printf("start-up / bare window: %.3f (CPU %.3f)\n", Median(probes[0].wall) / bareWall,
                Median(probes[0].cpu) / bareCpu);
    std::printf("picture alone / bare window: %.3f (CPU %.3f)\n", Median(probes[2].wall) / bareWall,
                Median(probes[2].cpu) / bareCpu);
    return true;
}

}  // namespace

namespace {

// Prints to the console as usual and also keeps each run's time by name for the ratio in main. A
// later run of the same name replaces the earlier one.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    DrawStraightIntoWindow();
    // A window of the playfield's size: a unit a pixel.
    const int width = static_cast<int>(kArenaWidth), height = static_cast<int>(kArenaHeight);
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || SDL_SetVideoMode(width, height, 32, SDL_OPENGL) == nullptr) {
        std::printf("no window: %s\n", SDL_GetError());
        return 1;
    }
    glewInit();
    ResizeWindow(width, height);
    if (chdir(GLOWCHAIN_GAME_DIR) != 0) {
        std::printf("no game folder at %s\n", GLOWCHAIN_GAME_DIR);
        return 1;
    }
    InitGame();
    FillWorldToFullLoad();
    BeginFrame();
    gWorld.Update();  // loads every texture once, outside the timing
    BuildReference();

    benchmark::RegisterBenchmark("WorldUpdateFullLoad", BM_WorldUpdateFullLoad)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BareReference", BM_BareReference)->Unit(benchmark::kMillisecond);
    // A course that stands at the ship's place, all through the game.
    sCourse course;
    for (int ms = 0; ms <= 306000; ms += 16) course.points.push_back({ms, 400, 300, ms / 100, 1 + ms / 70000});
    RaceKnownCourse(course, "bench", "bench");
    benchmark::RegisterBenchmark("WorldUpdateFullLoadWithGhost", BM_WorldUpdateFullLoadWithGhost)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // With --benchmark_repetitions the medians are compared.
    auto time = [&](const std::string& name) {
        auto median = reporter.times.find(name + "_median");
        return median != reporter.times.end() ? median->second : reporter.times[name];
    };
    double world = time("WorldUpdateFullLoad");
    double bare = time("BareReference");
    if (world > 0 && bare > 0) std::printf("full-load frame / bare reference: %.3f\n", world / bare);
    const double ghost = time("WorldUpdateFullLoadWithGhost");
    if (world > 0 && ghost > 0) std::printf("full-load frame with a ghost / without: %.3f\n", ghost / world);
    std::fflush(stdout);
    return CompareStartUps(kStartUpPairs) ? 0 : 1;
}

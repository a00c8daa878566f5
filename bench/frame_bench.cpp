// Frame cost at full load against a bare reference that draws the same quads,
// and start-up time from process start to the first presented frame.
#include <GL/glew.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/shell.h"
#include "bench/full_load.h"
#include "bench/reference.h"
#include "game/world.h"
#include "render/texture.h"

namespace {

void BM_WorldUpdateFullLoad(benchmark::State& state) {
    for (auto _ : state) {
        BeginFrame();
        gWorld.Update();
        glFinish();
    }
    state.counters["quads"] = static_cast<double>(ReferenceQuadCount());
}

void BM_BareReference(benchmark::State& state) {
    for (auto _ : state) {
        BeginFrame();
        DrawReference();
        glFinish();
    }
    state.counters["quads"] = static_cast<double>(ReferenceQuadCount());
}

// From fork to the probe's first presented frame, through exec and dynamic loading.
void BM_StartUpToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) std::abort();
        auto start = std::chrono::steady_clock::now();
        pid_t pid = fork();
        if (pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            if (chdir(GLOWCHAIN_GAME_DIR) != 0) _exit(127);
            execl(STARTUP_PROBE, STARTUP_PROBE, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string out;
        char buffer[256];
        ssize_t n;
        while (out.find("first frame presented") == std::string::npos &&
               (n = read(fds[0], buffer, sizeof buffer)) > 0)
            out.append(buffer, static_cast<size_t>(n));
        auto end = std::chrono::steady_clock::now();
        close(fds[0]);
        waitpid(pid, nullptr, 0);
        if (out.find("first frame presented") == std::string::npos) {
            state.SkipWithError("the probe did not present a frame");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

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
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || SDL_SetVideoMode(1024, 768, 32, SDL_OPENGL) == nullptr) {
        std::printf("no window: %s\n", SDL_GetError());
        return 1;
    }
    glewInit();
    ResizeWindow(1024, 768);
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
    benchmark::RegisterBenchmark("StartUpToFirstFrame", BM_StartUpToFirstFrame)
        ->UseManualTime()
        ->Iterations(5)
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
    return 0;
}

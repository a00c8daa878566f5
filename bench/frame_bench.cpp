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
#include "game/world.h"
#include "render/texture.h"

namespace {

struct Quad {
    unsigned texture;
    float x, y, w, h;
    float alpha;
    bool alphaBlend;  // normal alpha blending instead of additive
};

std::vector<Quad> gReference;

void AddObject(const sGameObj& obj, float size, float alpha = 1.0f) {
    gReference.push_back({GetTexture(obj.texture)->id, obj.pos.x, obj.pos.y, size, size, alpha, false});
}

void AddDigits(int value, float x, float y, float w, float h, float alpha, bool alphaBlend) {
    std::string text = std::to_string(value);
    for (size_t i = 0; i < text.size(); ++i) {
        std::string name = std::string("0-9/") + text[i] + ".png";
        gReference.push_back({GetTexture(name)->id, x + i * w, y, w, h, alpha, alphaBlend});
    }
}

// The quads one world frame at full load draws, in its order.
void BuildReference() {
    const sGameWorld& w = gWorld;
    gReference.clear();
    for (const sDangerSpawn& s : w.spawns) AddObject(s, s.size);
    for (const sEnemy& e : w.enemies) {
        if (!e.inUse) continue;
        AddObject(e, e.size);
        if (e.chainOrder != 0) {
            gReference.push_back({GetTexture(e.markerTexture)->id, e.pos.x, e.pos.y, e.size, e.size, 1, false});
            AddDigits(e.chainOrder, e.pos.x + 0.8f * e.size, e.pos.y - 0.5f * e.size, e.digitSize.x, e.digitSize.y,
                      1, true);
        }
    }
    AddObject(w.player, w.player.size);
    AddObject(w.aim, w.aim.size);
    for (const sPlayerProjectiles& p : w.projectiles)
        if (p.inUse) AddObject(p, p.size);
    // Attached dots store their offset from the ship; they are drawn around it
    // (the reference leaves out the small sway).
    for (const sAttachedDot& d : w.attachedDots)
        if (d.inUse)
            gReference.push_back({GetTexture(d.texture)->id, w.player.pos.x + d.pos.x, w.player.pos.y + d.pos.y,
                                  d.size * d.growth, d.size * d.growth, 1, false});
    for (const sDangerDot& d : w.dangerDots)
        if (d.inUse) AddObject(d, d.size);
    AddDigits(w.levelIndex + 1, 64, 660, 32, 64, 1, false);
    AddDigits(LevelPercent(w.score, w.levelGoals[w.levelIndex]), 64, 560, 32, 64, 1, false);
    gReference.push_back({GetTexture("0-9/Percent.png")->id, 124, 560, 32, 64, 1, false});
    AddDigits(300000 - gElapsedMs, 464, 460, 32, 64, 0.3f, false);
}

void DrawReference() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    for (const Quad& q : gReference) {
        if (q.alphaBlend) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, q.texture);
        glColor4f(1, 1, 1, q.alpha);
        float hw = q.w / 2, hh = q.h / 2;
        glBegin(GL_QUADS);
        glTexCoord2f(0, 1);
        glVertex2f(q.x - hw, q.y - hh);
        glTexCoord2f(0, 0);
        glVertex2f(q.x - hw, q.y + hh);
        glTexCoord2f(1, 0);
        glVertex2f(q.x + hw, q.y + hh);
        glTexCoord2f(1, 1);
        glVertex2f(q.x + hw, q.y - hh);
        glEnd();
        if (q.alphaBlend) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    }
}

void BeginFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1024, 0, 768, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void BM_WorldUpdateFullLoad(benchmark::State& state) {
    for (auto _ : state) {
        BeginFrame();
        gWorld.Update();
        glFinish();
    }
    state.counters["quads"] = static_cast<double>(gReference.size());
}

void BM_BareReference(benchmark::State& state) {
    for (auto _ : state) {
        BeginFrame();
        DrawReference();
        glFinish();
    }
    state.counters["quads"] = static_cast<double>(gReference.size());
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

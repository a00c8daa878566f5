// The frame benchmark in the browser: CPU time of the world update at full
// load (batched drawing, as the web build draws) against a bare batched
// reference that draws the same quads, in the same page. Only the CPU side is
// timed: the software WebGL here fills pixels slowly, and that is not ours.
#include <GL/glew.h>
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/shell.h"
#include "base/constants.h"
#include "bench/reference.h"
#include "game/world.h"
#include "render/draw.h"
#include "tools/fixtures/full_load.h"

namespace {

constexpr int kSamples = 200;
std::vector<double> gWorldMs, gReferenceMs;
std::vector<double> gRatios;  // of the two timings taken in the same animation frame
int gFrame = 0;

double TimeWorld() {
    ForgetQuadState();  // the reference binds behind the batcher's back
    double start = emscripten_get_now();
    BeginFrame();
    gWorld.Update();
    FlushQuads();
    return emscripten_get_now() - start;
}

double TimeReference() {
    double start = emscripten_get_now();
    BeginFrame();
    DrawReferenceBatched();
    return emscripten_get_now() - start;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One of each per animation frame, in alternating order.
void Pass() {
    ++gFrame;
    if (gFrame <= 10) {  // warm-up
        TimeWorld();
        TimeReference();
        return;
    }
    if (gFrame % 2 == 0) {
        gWorldMs.push_back(TimeWorld());
        gReferenceMs.push_back(TimeReference());
    } else {
        gReferenceMs.push_back(TimeReference());
        gWorldMs.push_back(TimeWorld());
    }
    gRatios.push_back(gWorldMs.back() / gReferenceMs.back());
    if (static_cast<int>(gWorldMs.size()) < kSamples) return;
    emscripten_cancel_main_loop();
    double world = Median(gWorldMs), reference = Median(gReferenceMs);
    std::printf("quads per frame: %zu\n", ReferenceQuadCount());
    std::printf("world update at full load: %.2f ms CPU per frame (median of %d)\n", world, kSamples);
    std::printf("bare batched reference: %.2f ms CPU per frame (median of %d)\n", reference, kSamples);
    std::printf("ratio of the medians: %.3f\n", world / reference);
    // Paired in one frame, the two timings share the load of the machine at that moment.
    std::printf("full-load frame / bare reference: %.3f (median of the ratios in one frame)\n", Median(gRatios));
    std::fflush(stdout);
}

}  // namespace

int main() {
    SetQuadBatching(true);
    SDL_Init(SDL_INIT_VIDEO);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // A canvas of the playfield's size: a unit a pixel.
    const int width = static_cast<int>(kArenaWidth), height = static_cast<int>(kArenaHeight);
    SDL_SetVideoMode(width, height, 32, SDL_OPENGL);
    glewInit();
    ResizeWindow(width, height);
    InitGame();
    FillWorldToFullLoad();
    BeginFrame();
    gWorld.Update();  // loads every texture once, outside the timing
    FlushQuads();
    BuildReference();
    emscripten_set_main_loop(Pass, 0, 1);
    return 0;
}

// Cost of mixing one second of audio with the three music streams and twenty
// samples playing, as a fraction of real time (the cpu_per_audio_second counter).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "tools/fixtures/ogg_tone.h"

namespace {

struct Files {
    std::string dir;
    std::vector<std::string> music, samples;

    Files() {
        char pattern[] = "/tmp/glowchain-bench-XXXXXX";
        char* made = mkdtemp(pattern);
        if (made == nullptr) std::abort();
        dir = made;
        // Four-second layers, so the streams loop and refill while measured.
        for (int k = 0; k < 3; ++k) {
            music.push_back(dir + "/part" + std::to_string(k + 1) + ".ogg");
            WriteToneOgg(music.back(), 44100, 2, 4 * 44100, 220.0 * (k + 1), 0.3f);
        }
        // Half of the effects at the mixer's rate in stereo, half resampled from 22050 Hz mono.
        for (int i = 0; i < 20; ++i) {
            bool stereo = i % 2 == 0;
            samples.push_back(dir + "/effect" + std::to_string(i) + ".ogg");
            WriteToneOgg(samples.back(), stereo ? 44100 : 22050, stereo ? 2 : 1, stereo ? 44100 : 22050,
                         300.0 + 25.0 * i, 0.3f);
        }
    }
    ~Files() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

const Files& BenchFiles() {
    static Files files;
    return files;
}

// range(0): how many music layers are audible; the others play at volume 0 as in the game.
void MixOneSecond(benchmark::State& state) {
    const Files& files = BenchFiles();
    MixerSystem* system = nullptr;
    MixerCreate(&system);
    MixerInit(system, 100, kMixerInitNoOutput);
    for (size_t k = 0; k < files.music.size(); ++k) {
        MixerSound* sound = nullptr;
        MixerChannel* channel = nullptr;
        MixerCreateStream(system, files.music[k].c_str(), kMixerLoop | kMixerSoftware | kMixerExactLength, &sound);
        MixerPlay(system, kMixerChannelFree, sound, &channel);
        MixerSetVolume(channel, static_cast<int64_t>(k) < state.range(0) ? 0.3f : 0.0f);
    }
    // The samples loop, so all twenty keep playing for the whole run.
    for (const std::string& path : files.samples) {
        MixerSound* sound = nullptr;
        MixerChannel* channel = nullptr;
        MixerCreateSample(system, path.c_str(), kMixerLoop, &sound);
        MixerPlay(system, kMixerChannelFree, sound, &channel);
        MixerSetVolume(channel, 0.1f);
    }

    std::vector<int16_t> out(2 * kMixerRate);
    for (auto _ : state) {
        MixerRender(system, out.data(), kMixerRate);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // One iteration is one second of audio: time per iteration over one second.
    state.counters["cpu_per_audio_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    MixerClose(system);
}

}  // namespace

BENCHMARK(MixOneSecond)->ArgName("audible_layers")->Arg(3)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// The mixer rendered directly, without a device, on Ogg files made here: the
// fixture and measures the mixer's tests share.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/limiter.h"
#include "audio/mixer.h"
#include "tests/support/files.h"
#include "tools/fixtures/ogg_tone.h"

using Frames = std::vector<int16_t>;  // interleaved stereo

inline constexpr float kFull = 32767.0f;
// The limiter delays everything: a frame mixed now leaves this many frames later,
// and what leaves before that is still the sound mixed before now.
inline constexpr size_t kLatency = kLimiterLookahead;

inline int Peak(const Frames& f, int chan, size_t from, size_t to) {
    int peak = 0;
    for (size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(static_cast<int>(f[2 * i + chan])));
    return peak;
}

// Upward crossings with hysteresis, so coding noise near zero is not counted.
inline int RisingCrossings(const Frames& f, int chan, size_t from, size_t to) {
    int count = 0;
    bool low = false;
    for (size_t i = from; i < to; ++i) {
        int v = f[2 * i + chan];
        if (v < -3000) low = true;
        if (low && v > 3000) {
            ++count;
            low = false;
        }
    }
    return count;
}

class MixerTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = TempDir();
        ASSERT_EQ(MixerCreate(&system_), kMixerOk);
        ASSERT_EQ(MixerInit(system_, 100, kMixerInitNoOutput), kMixerOk);
    }
    void TearDown() override { MixerClose(system_); }

    std::string Tone(const std::string& name, int rate, int chans, long frames, double hz, float amp,
                     float otherGain = 1.0f) {
        std::string path = dir_ + "/" + name;
        EXPECT_TRUE(WriteToneOgg(path, rate, chans, frames, hz, amp, otherGain));
        return path;
    }
    MixerSound* Load(const std::string& path, bool stream, unsigned mode = 0) {
        MixerSound* sound = nullptr;
        int result = stream ? MixerCreateStream(system_, path.c_str(), mode, &sound)
                            : MixerCreateSample(system_, path.c_str(), mode, &sound);
        EXPECT_EQ(result, kMixerOk) << path;
        return sound;
    }
    Frames Render(int frames) {
        Frames out(2 * static_cast<size_t>(frames));
        MixerRender(system_, out.data(), frames);
        return out;
    }

    MixerSystem* system_ = nullptr;
    std::string dir_;
};

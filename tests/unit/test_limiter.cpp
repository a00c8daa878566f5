// The limiter at the end of the mix, fed directly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/limiter.h"

namespace {

constexpr int kRate = 44100;
constexpr float kThresholdDb = -1.0f;
const float kThreshold = std::pow(10.0f, kThresholdDb / 20.0f);

// Interleaved stereo: a tone of 441 Hz at the given amplitude per frame, a little
// noise on the right so the channels differ.
std::vector<float> Tone(const std::vector<float>& amplitude) {
    std::vector<float> out(2 * amplitude.size());
    uint32_t noise = 12345;
    for (size_t i = 0; i < amplitude.size(); ++i) {
        float s = std::sin(2.0f * static_cast<float>(M_PI) * 441.0f * static_cast<float>(i) / kRate);
        noise = noise * 1664525u + 1013904223u;
        float n = static_cast<float>(noise >> 8) / 16777216.0f - 0.5f;
        out[2 * i] = amplitude[i] * s;
        out[2 * i + 1] = amplitude[i] * (0.8f * s + 0.1f * n);
    }
    return out;
}

// Runs the limiter over the sound in blocks of uneven size, as the device asks for them.
std::vector<float> Limit(std::vector<float> sound, Limiter& limiter) {
    const size_t frames = sound.size() / 2;
    for (size_t at = 0, block = 1; at < frames; at += block, block = block * 7 % 1500 + 1)
        LimiterProcess(limiter, sound.data() + 2 * at, static_cast<int>(std::min(block, frames - at)));
    return sound;
}

std::vector<float> Limit(const std::vector<float>& sound) {
    Limiter limiter;
    LimiterInit(limiter, kThresholdDb, 50.0f, kRate);
    return Limit(sound, limiter);
}

// Whether out is in delayed by the look-ahead, to the bit, over frames [from, to).
bool Unchanged(const std::vector<float>& in, const std::vector<float>& out, size_t from, size_t to) {
    for (size_t i = std::max<size_t>(from, kLimiterLookahead); i < to; ++i)
        for (int c = 0; c < 2; ++c)
            if (out[2 * i + c] != in[2 * (i - kLimiterLookahead) + c]) return false;
    return true;
}

float PeakOf(const std::vector<float>& sound, size_t from, size_t to) {
    float peak = 0;
    for (size_t i = 2 * from; i < 2 * to; ++i) peak = std::max(peak, std::fabs(sound[i]));
    return peak;
}

TEST(Limiter, AQuietSoundPassesUnchangedOnlyLater) {
    // Just below the threshold, and silence: both leave exactly as they came.
    std::vector<float> quiet = Tone(std::vector<float>(kRate, 0.99f * kThreshold));
    std::vector<float> out = Limit(quiet);
    for (size_t i = 0; i < 2 * kLimiterLookahead; ++i) ASSERT_EQ(out[i], 0.0f) << i;
    EXPECT_TRUE(Unchanged(quiet, out, 0, kRate));
}

TEST(Limiter, ALoudToneLeavesAtTheThresholdAsTheSameTone) {
    // Four to twenty-four decibels over full scale: the steady part leaves as a
    // clean tone at the threshold, never flattened at the top as a clipper would.
    for (float amplitude : {1.6f, 4.0f, 16.0f}) {
        SCOPED_TRACE(amplitude);
        std::vector<float> in = Tone(std::vector<float>(kRate / 2, amplitude));
        std::vector<float> out = Limit(in);
        EXPECT_LE(PeakOf(out, 0, kRate / 2), kThreshold * 1.0001f);
        const float gain = kThreshold / PeakOf(in, 0, kRate / 2);
        float worst = 0;
        for (size_t i = 4410; i < kRate / 2; ++i)
            for (int c = 0; c < 2; ++c)
                worst = std::max(worst, std::fabs(out[2 * i + c] - in[2 * (i - kLimiterLookahead) + c] * gain));
        EXPECT_LT(worst, 0.002f) << "the steady tone should only be turned down";
    }
}

TEST(Limiter, TheGainFallsAheadOfABurstAndRecoversAfterIt) {
    // A steady level makes the gain readable frame by frame: half scale, 50 ms at
    // 20 dB over it, then half scale for a second.
    const size_t burstFrom = kRate / 2, burstTo = burstFrom + kRate / 20, end = burstTo + kRate;
    std::vector<float> in(2 * end);
    for (size_t i = 0; i < end; ++i) {
        float level = i >= burstFrom && i < burstTo ? 5.0f : 0.5f;
        in[2 * i] = level;
        in[2 * i + 1] = -0.8f * level;
    }
    std::vector<float> out = Limit(in);
    // The gain on the frame that leaves at frame i (i counted at the output).
    auto gain = [&](size_t i) { return out[2 * i] / in[2 * (i - kLimiterLookahead)]; };
    const size_t heardFrom = burstFrom + kLimiterLookahead, heardTo = burstTo + kLimiterLookahead;
    const float held = kThreshold / 5.0f;

    EXPECT_TRUE(Unchanged(in, out, 0, burstFrom)) << "untouched before the look-ahead sees the burst";
    // Down along the look-ahead, one small step a frame, to reach the threshold with the burst.
    for (size_t i = burstFrom; i <= heardFrom; ++i) {
        ASSERT_LE(gain(i), gain(i - 1)) << i;
        ASSERT_GT(gain(i), gain(i - 1) - 0.02f) << i;
    }
    EXPECT_NEAR(gain(heardFrom), held, 1e-4f);
    for (size_t i = heardFrom; i < heardTo; ++i) ASSERT_NEAR(std::fabs(out[2 * i]), kThreshold, 1e-4f) << i;
    // After the burst: held for 10 ms, then most of the way back within tens of milliseconds.
    EXPECT_NEAR(gain(heardTo + kLimiterHold - kLimiterWindow - 1), held, 1e-4f);
    const size_t released = heardTo + kLimiterHold - kLimiterLookahead;
    EXPECT_LT(gain(released + kRate / 100), 0.6f) << "10 ms after the hold: not back at once";
    EXPECT_GT(gain(released + kRate / 20), 0.6f) << "50 ms after the hold";
    EXPECT_GT(gain(released + kRate / 10), 0.85f) << "100 ms after the hold";
    EXPECT_TRUE(Unchanged(in, out, burstTo + kRate * 6 / 10, end)) << "back to full gain to the bit";
}

TEST(Limiter, NothingReachesTheThresholdWhateverComesIn) {
    // Steps, single-frame spikes, a sample that is infinite and a limiter that
    // carries on over it.
    std::vector<float> in(2 * kRate, 0.0f);
    uint32_t noise = 99;
    for (size_t i = 0; i < in.size(); ++i) {
        noise = noise * 1664525u + 1013904223u;
        float n = static_cast<float>(noise >> 8) / 8388608.0f - 1.0f;
        float level = (i / 2000) % 3 == 0 ? 0.3f : 3.0f;
        in[i] = n * level;
        if (i % 4001 == 0) in[i] = 40.0f;
    }
    in[20001] = INFINITY;
    Limiter limiter;
    LimiterInit(limiter, kThresholdDb, 50.0f, kRate);
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<float> out = Limit(in, limiter);
        float peak = 0;
        for (float v : out)
            if (std::isfinite(v)) peak = std::max(peak, std::fabs(v));
        EXPECT_LE(peak, kThreshold * 1.0001f);
        EXPECT_GT(peak, 0.9f * kThreshold);
    }
}

}  // namespace

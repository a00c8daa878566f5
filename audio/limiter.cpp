#include "audio/limiter.h"

#include <algorithm>
#include <cmath>

namespace {

// Gains on the ramp are whole steps, so that its running sum never drifts and a
// ramp of full gains is exactly 1.
constexpr float kUnit = 16777216.0f;  // 2^24
constexpr int64_t kFullRamp = static_cast<int64_t>(kLimiterWindow) << 24;
constexpr float kRampScale = 1.0f / (static_cast<float>(kLimiterWindow) * kUnit);

static_assert(kLimiterHold >= kLimiterWindow, "the hold must cover the ramp");

}  // namespace

void LimiterInit(Limiter& limiter, float thresholdDb, float releaseMs, int rate) {
    limiter = Limiter();
    limiter.threshold = std::pow(10.0f, thresholdDb / 20.0f);
    limiter.release = 1.0f - std::exp(-1000.0f / (releaseMs * static_cast<float>(rate)));
    std::fill_n(limiter.ramp, kLimiterWindow, static_cast<int32_t>(kUnit));
    limiter.rampSum = kFullRamp;
}

void LimiterProcess(Limiter& lim, float* stereo, int frames) {
    const float threshold = lim.threshold;
    for (int i = 0; i < frames; ++i, stereo += 2) {
        const float left = stereo[0], right = stereo[1];
        const float a = std::fabs(left), b = std::fabs(right);
        const float peak = a > b ? a : b;
        const float wanted = peak > threshold ? threshold / peak : 1.0f;

        // The lowest gain wanted over the hold: a queue of rising minima.
        const uint32_t frame = lim.frame++;
        while (lim.holdCount > 0) {
            int last = lim.holdFirst + lim.holdCount - 1;
            if (last > kLimiterHold) last -= kLimiterHold + 1;
            if (lim.holdGain[last] < wanted) break;
            --lim.holdCount;
        }
        int next = lim.holdFirst + lim.holdCount;
        if (next > kLimiterHold) next -= kLimiterHold + 1;
        lim.holdGain[next] = wanted;
        lim.holdFrame[next] = frame;
        ++lim.holdCount;
        if (frame - lim.holdFrame[lim.holdFirst] >= static_cast<uint32_t>(kLimiterHold)) {
            if (++lim.holdFirst > kLimiterHold) lim.holdFirst = 0;
            --lim.holdCount;
        }
        const float held = lim.holdGain[lim.holdFirst];

        // Down at once (the ramp smooths it), back up slowly.
        if (held < lim.gain) {
            lim.gain = held;
        } else if (lim.gain < 1.0f) {
            lim.gain += (held - lim.gain) * lim.release;
            if (lim.gain > 0.9999f && held == 1.0f) lim.gain = 1.0f;  // -0.001 dB: the last step is inaudible
        }

        // The ramp's mean: each gain in it is at most the one the frame now
        // leaving the delay needs, as each hold covered that frame.
        const int at = lim.at;
        const int32_t step = static_cast<int32_t>(lim.gain * kUnit);
        lim.rampSum += step - lim.ramp[at];
        lim.ramp[at] = step;
        const float gain = lim.rampSum == kFullRamp ? 1.0f : static_cast<float>(lim.rampSum) * kRampScale;

        const int out = at + 1 == kLimiterWindow ? 0 : at + 1;
        stereo[0] = lim.delay[2 * out] * gain;
        stereo[1] = lim.delay[2 * out + 1] * gain;
        lim.delay[2 * at] = left;
        lim.delay[2 * at + 1] = right;
        lim.at = out;
    }
}

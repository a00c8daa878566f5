// A look-ahead peak limiter for interleaved stereo: the last stage of the mix,
// and the asset generator's mastering.
//
// It delays the sound by kLimiterLookahead frames and sees each peak coming:
// the gain falls along a straight ramp over those frames so that the peak leaves
// at the threshold, is held at least kLimiterHold frames and then recovers
// smoothly. Nothing ever leaves above the threshold, and a sound that stays
// below it leaves unchanged, only later.
#pragma once

#include <cstdint>

constexpr int kLimiterLookahead = 88;  // 2 ms at 44100 Hz
constexpr int kLimiterHold = 441;      // 10 ms: one period of the lowest bass note
constexpr int kLimiterWindow = kLimiterLookahead + 1;

struct Limiter {
    float threshold = 1.0f;  // linear
    float release = 1.0f;    // share of the way back to full gain per frame
    float gain = 1.0f;       // held gain after its release
    int at = 0;              // position in delay and ramp
    int64_t rampSum = 0;     // sum of ramp
    uint32_t frame = 0;      // frames processed, wrapping
    float delay[2 * kLimiterWindow] = {};
    int32_t ramp[kLimiterWindow] = {};  // the last gains, in 1/2^24 steps
    // The lowest gains of the last kLimiterHold frames, rising from first on.
    float holdGain[kLimiterHold + 1] = {};
    uint32_t holdFrame[kLimiterHold + 1] = {};
    int holdFirst = 0;
    int holdCount = 0;
};

// Resets the limiter to silence at full gain.
void LimiterInit(Limiter& limiter, float thresholdDb, float releaseMs, int rate);
// Limits frames of interleaved stereo in place.
void LimiterProcess(Limiter& limiter, float* stereo, int frames);

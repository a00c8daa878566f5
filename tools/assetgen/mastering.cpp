// Mastering: the levels the game is mixed to, and the game's own limiter run
// over whole sounds.
#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/limiter.h"
#include "tools/assetgen/synth.h"

namespace synth {

namespace {

// Levels the game is mixed to, in dBFS. Every music layer has the same loudness,
// so the cross-fade never jumps, with room above it for the notes and effects;
// those peak a little below -3 dBFS alone, so that they stand clearly above
// the music and the mixer's limiter seldom has work to do.
constexpr double kMusicRmsDb = -20.0;
constexpr double kMusicPeakDb = -10.5;  // the encoder adds up to about half a decibel
constexpr double kEffectPeakDb = -4.0;
constexpr float kMasterReleaseMs = 50.0f;

double FromDb(double db) { return std::pow(10.0, db / 20.0); }

double Rms(const std::vector<float>& x) {
    double sum = 0;
    for (float v : x) sum += double(v) * v;
    return x.empty() ? 0 : std::sqrt(sum / double(x.size()));
}

void Scale(std::vector<float>& x, double gain) {
    for (float& v : x) v = float(v * gain);
}

// The game's own limiter over interleaved stereo, without its delay. A loop is
// limited twice round and the second lap kept, so its seam stays seamless.
void Limit(std::vector<float>& stereo, double peakDb, bool loop) {
    Limiter limiter;
    LimiterInit(limiter, float(peakDb), kMasterReleaseMs, kRate);
    const long n = long(stereo.size() / 2);
    const long keepFrom = (loop ? n : 0) + kLimiterLookahead;
    const long steps = keepFrom + n;
    std::vector<float> out(stereo.size());
    for (long step = 0; step < steps; ++step) {
        float frame[2] = {0, 0};
        if (loop || step < n) {
            frame[0] = stereo[size_t(step % n) * 2];
            frame[1] = stereo[size_t(step % n) * 2 + 1];
        }
        LimiterProcess(limiter, frame, 1);
        if (step >= keepFrom) {
            out[size_t(step - keepFrom) * 2] = frame[0];
            out[size_t(step - keepFrom) * 2 + 1] = frame[1];
        }
    }
    stereo.swap(out);
}

}  // namespace

std::vector<float> Master(Mix& mix, double drive) {
    Track wet(mix.dry.frames, true);
    PingPongDelay(mix.delay, wet, 3 * kStep, 0.42);
    Reverb(mix.reverb, wet, 0.84f);
    std::vector<float> out(mix.dry.data.size());
    for (size_t i = 0; i < out.size(); ++i) {
        double x = mix.dry.data[i] + wet.data[i];
        out[i] = float(std::tanh(x * drive) / drive);
    }
    // Limiting takes a little off the loudness: a second round puts it back.
    for (int round = 0; round < 2; ++round) {
        Scale(out, FromDb(kMusicRmsDb) / Rms(out));
        Limit(out, kMusicPeakDb, true);
    }
    return out;
}

std::vector<float> Finished(const Voice& left, const Voice& right, double limitDb) {
    std::vector<float> out(left.size() * 2);
    for (size_t i = 0; i < left.size(); ++i) {
        out[i * 2] = left[i];
        out[i * 2 + 1] = right[i];
    }
    double top = 0;
    for (float v : out) top = std::max(top, std::fabs(double(v)));
    if (top == 0) return out;
    if (limitDb < 0) {
        Scale(out, 1 / top);
        Limit(out, limitDb, false);
        top = FromDb(limitDb);
    }
    Scale(out, FromDb(kEffectPeakDb) / top);
    return out;
}

}  // namespace synth

// What the sound generator's parts share: the sample rate and tempo, the
// oscillators and filters, the instruments, the mix with its effect chain,
// mastering, and the music and effects made from them.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "base/constants.h"

namespace synth {

constexpr int kRate = 44100;

// 125 beats a minute makes a sixteenth exactly 5292 samples, so every bar
// and the whole loop fall on whole samples.
constexpr long kStep = 5292;
constexpr long kBar = 16 * kStep;
constexpr int kBars = 24;
constexpr long kLoop = kBars * kBar;  // 2032128 samples, 46.08 seconds

inline double MidiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed ? seed : 1) {}
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(int32_t(state)) / 2147483648.0f;
    }
};

// Band-limited sawtooth (polyBLEP), -1..1.
struct Saw {
    double phase = 0;
    static double Blep(double t, double dt) {
        if (t < dt) {
            t /= dt;
            return t + t - t * t - 1;
        }
        if (t > 1 - dt) {
            t = (t - 1) / dt;
            return t * t + t + t + 1;
        }
        return 0;
    }
    double Next(double hz) {
        double dt = hz / kRate;
        double v = 2 * phase - 1 - Blep(phase, dt);
        phase += dt;
        if (phase >= 1) phase -= 1;
        return v;
    }
};

// State-variable filter (trapezoidal), low and band outputs.
struct Filter {
    double ic1 = 0, ic2 = 0, a1 = 0, a2 = 0, a3 = 0, k = 1;
    double band = 0;
    void Set(double hz, double q) {
        hz = std::min(hz, kRate * 0.45);
        double g = std::tan(kPi * hz / kRate);
        k = 1 / q;
        a1 = 1 / (1 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    double Low(double x) {
        double v3 = x - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        band = v1;
        return v2;
    }
    double High(double x) {
        double low = Low(x);
        return x - k * band - low;
    }
};

// Interleaved stereo that may be a loop: writes past the end wrap to the start.
struct Track {
    std::vector<float> data;
    long frames;
    bool wraps;
    Track(long n, bool loop) : data(size_t(n) * 2, 0.0f), frames(n), wraps(loop) {}
    void Add(long i, float l, float r) {
        if (wraps) i %= frames;
        else if (i >= frames) return;
        data[size_t(i) * 2] += l;
        data[size_t(i) * 2 + 1] += r;
    }
};

// One rendered voice before it is placed: mono, panned when added.
using Voice = std::vector<float>;

// Instruments (tools/assetgen/instruments.cpp), each one voice at a time.
// Three detuned saws through a soft low-pass; slow in, slow out.
Voice Pad(double note, double seconds, double cutoff, uint32_t seed);
// Saw pluck whose filter closes quickly: the arpeggios.
Voice Pluck(double note, double decay, double brightness);
// A bell-like tone of harmonic partials, higher ones dying first. Harmonic, so
// the pitch reads clearly on top of the music.
Voice Bell(double hz, double decay);
// Bass: sine body plus filtered saw, with drive for the harder layers.
Voice Bass(double note, double seconds, double cutoff, double drive);
// The lead: two detuned saws and a square an octave down, with a late vibrato.
Voice Lead(double note, double seconds);
Voice Kick(double punch);
Voice Snare(uint32_t seed);
Voice Clap(uint32_t seed);
Voice Hat(double decay, uint32_t seed);
Voice Crash(uint32_t seed);
// Rising filtered noise over the given length, ending at its loudest.
Voice Riser(double seconds, uint32_t seed);

// The mix (tools/assetgen/mixdown.cpp): a dry bus and the sends of the effect chain.
struct Send {
    double gain, pan, delay, reverb;
    bool pump;  // ducks under the kick
};

struct Mix {
    Track dry, delay, reverb;
    explicit Mix(long n) : dry(n, true), delay(n, true), reverb(n, true) {}
    void Place(const Voice& v, long start, const Send& s);
};

// The effects run twice round the loop and keep the second lap, so the tail
// of the end is already ringing at the start: the loop has no seam.
void PingPongDelay(const Track& in, Track& out, long time, double feedback);
void Reverb(const Track& in, Track& out, float size);

// Mastering (tools/assetgen/mastering.cpp).
// Sums the buses, rounds off the peaks and brings the layer to the music's
// loudness; the few peaks left above its ceiling are limited.
std::vector<float> Master(Mix& mix, double drive);
// A short sound in stereo, its peak a little below -3 dBFS; limitDb, when
// below 0, first takes its strike down that far against the rest of it.
std::vector<float> Finished(const Voice& left, const Voice& right, double limitDb = 0);

// The music (tools/assetgen/music.cpp): three layers of one loop.
enum Layer { kCalm, kDriving, kIntense };
std::vector<float> RenderLayer(Layer layer);

// The effects and notes (tools/assetgen/sound_effects.cpp).
std::vector<float> Rocket();
std::vector<float> PowerUp();
// The selection note of one step of the scale, 0 to 12.
std::vector<float> ScaleNote(int step);

}  // namespace synth

// The instruments: each renders one mono voice from its oscillators and filters.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/synth.h"

namespace synth {

// Renders single notes and hits as mono voices at kRate, one sample at a time: an oscillator or
// noise source runs through a filter where there is one, and an envelope shapes the result.
// Oscillators, noise and filters are local to a call, so the same arguments give the same samples
// and voices can be rendered in any order. Held notes come out longer than the seconds asked for,
// because the release is added after them. Where a filter moves, its cutoff is set again every 16
// samples, which saves work and is too fine to hear as steps. The hats and the crash share one
// noise routine and differ only in its settings.
Voice Pad(double note, double seconds, double cutoff, uint32_t seed) {
    const double attack = 0.35, release = 1.1;
    long n = long((seconds + release) * kRate);
    Voice v(n);
    Noise rnd(seed);
    Saw saws[3];
    // Random starting phases, mapped from -1..1 to 0..1, keep the three saws from starting in
    // step. The seed decides them, so pads with different seeds do not sound like copies.
    for (Saw& s : saws) s.phase = (rnd.Next() + 1) / 2;
    // Hundredths of a semitone. Around 440 Hz the saws run at about 437.7, 440 and 442.0 Hz, which
    // beat slowly against each other and widen the tone.
    const double cents[3] = {-9, 0, 8};
    double hz[3];
    for (int i = 0; i < 3; ++i) hz[i] = MidiToHz(note + cents[i] / 100);
    Filter f;
    f.Set(cutoff, 0.8);
    for (long i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        double env = std::min(1.0, t / attack);
        // The release multiplies the attack, so a note shorter than the attack fades from the
        // level it had reached, without a jump.
        if (t > seconds) env *= std::max(0.0, 1 - (t - seconds) / release);
        double s = (saws[0].Next(hz[0]) + saws[1].Next(hz[1]) + saws[2].Next(hz[2])) / 3;
        // Squaring the envelope softens both ends: halfway through the attack the level is 0.25,
        // not 0.5.
        v[i] = float(f.Low(s) * env * env);
    }
    return v;
}

Voice Pluck(double note, double decay, double brightness) {
    // After five decay times the level is below 1 percent, so the cut at the end is hardly heard.
    long n = long((decay * 5 + 0.02) * kRate);
    Voice v(n);
    Saw saw, sub;
    Filter f;
    double hz = MidiToHz(note);
    for (long i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        // The cutoff starts at 180 + brightness and sinks towards 180 faster than the volume
        // falls, so the note dulls as it dies.
        if (i % 16 == 0) f.Set(180 + brightness * std::exp(-t / (decay * 0.6)), 1.4);
        // The 2 ms ramp avoids a click at the start.
        double env = std::exp(-t / decay) * std::min(1.0, t / 0.002);
        double s = saw.Next(hz) * 0.7 + sub.Next(hz * 0.5) * 0.3;
        v[i] = float(f.Low(s) * env);
    }
    return v;
}

Voice Bell(double hz, double decay) {
    long n = long((decay * 5) * kRate);
    Voice v(n);
    const double amp[6] = {1.0, 0.5, 0.32, 0.16, 0.08, 0.05};
    // Each partial is a rotating phasor with its own decay, stepped per sample.
    struct Partial {
        double re, im, c, s, gain, fall;
    };
    // Room for six harmonics and the shimmer.
    Partial parts[7];
    int count = 0;
    // Harmonics from 16 kHz up are left out. A 4000 Hz bell keeps 4000, 8000 and 12000 Hz.
    for (int h = 0; h < 6 && hz * (h + 1) < 16000; ++h) {
        double w = 2 * kPi * hz * (h + 1) / kRate;
        // The fall grows with the square of the harmonic's number: the second dies four times as
        // fast as the first, so the bell starts bright and ends nearly pure.
        double fall = std::exp(-double((h + 1) * (h + 1)) / (decay * 2.2 * kRate));
        parts[count++] = {1, 0, std::cos(w), std::sin(w), amp[h], fall};
    }
    // A faint bright shimmer on the strike.
    double w = 2 * kPi * hz * 3.01 / kRate;
    // At 3.01 times the pitch it lies just off the third harmonic, and its gain falls with a time
    // constant of 30 ms, so it colours only the strike.
    parts[count++] = {std::cos(1.3), std::sin(1.3), std::cos(w), std::sin(w), 0.12,
                      std::exp(-1.0 / (0.03 * kRate))};
    const double fall = std::exp(-1.0 / (decay * kRate));
    double env = 1;
    for (long i = 0; i < n; ++i) {
        double s = 0;
        for (int k = 0; k < count; ++k) {
            Partial& p = parts[k];
            s += p.im * p.gain;
            // The new real part waits in a local, because the next line still needs the old one to
            // turn the phasor.
            double re = p.re * p.c - p.im * p.s;
            p.im = p.re * p.s + p.im * p.c;
            p.re = re;
            p.gain *= p.fall;
        }
        double attack = std::min(1.0, double(i) / (0.0015 * kRate));
        v[i] = float(s * env * attack * 0.55);
        env *= fall;
    }
    return v;
}

Voice Bass(double note, double seconds, double cutoff, double drive) {
    const double release = 0.06;
    long n = long((seconds + release) * kRate);
    Voice v(n);
    Saw saw;
    Filter f;
    double hz = MidiToHz(note), phase = 0;
    for (long i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        // The cutoff opens at twice the given value and settles at half: 900 gives 1800 falling to
        // 450 Hz.
        if (i % 16 == 0) f.Set(cutoff * (0.5 + 1.5 * std::exp(-t / 0.08)), 1.2);
        double env = std::min(1.0, t / 0.004);
        if (t > seconds) env *= std::max(0.0, 1 - (t - seconds) / release);
        phase += hz / kRate;
        // Only the saw is filtered; the sine keeps the low end steady while the cutoff moves.
        double s = std::sin(2 * kPi * phase) * 0.7 + f.Low(saw.Next(hz)) * 0.6;
        // Dividing by tanh(drive) maps an input of 1 back to 1, so more drive adds grit rather
        // than peak level. A drive of zero would divide by zero.
        s = std::tanh(s * drive) / std::tanh(drive);
        v[i] = float(s * env);
    }
    return v;
}

Voice Lead(double note, double seconds) {
    const double release = 0.18;
    long n = long((seconds + release) * kRate);
    Voice v(n);
    Saw a, b, c;
    b.phase = 0.37;
    Filter f;
    double base = MidiToHz(note);
    for (long i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        // Vibrato waits 0.18 s, then grows to full depth by 0.38 s, so short notes stay straight.
        // Full depth is 0.6 percent, about 10 cents either way.
        double vib = 1 + 0.006 * std::sin(2 * kPi * 5.5 * t) * std::min(1.0, std::max(0.0, (t - 0.18) / 0.2));
        double hz = base * vib;
        if (i % 16 == 0) f.Set(1400 + 3600 * std::exp(-t / 0.25), 1.1);
        double env = std::min(1.0, t / 0.008) * (0.8 + 0.2 * std::exp(-t / 0.2));
        if (t > seconds) env *= std::max(0.0, 1 - (t - seconds) / release);
        // The sign of a saw at half the pitch gives a square wave one octave down.
        double sq = c.Next(hz * 0.5) > 0 ? 1.0 : -1.0;
        double s = a.Next(hz * 1.003) * 0.45 + b.Next(hz * 0.997) * 0.45 + sq * 0.15;
        s = std::tanh(f.Low(s) * 1.6);
        v[i] = float(s * env);
    }
    return v;
}

Voice Kick(double punch) {
    long n = long(0.45 * kRate);
    Voice v(n);
    double phase = 0;
    Noise rnd(77);
    for (long i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        // The pitch drops from 176 Hz towards 46 Hz and has reached about 94 Hz after 35 ms, which
        // makes the thump.
        double hz = 46 + 130 * std::exp(-t / 0.035);
        phase += hz / kRate;
        double s = std::sin(2 * kPi * phase) * std::exp(-t / 0.22);
        // A few milliseconds of noise form the click of the beater; punch sets its level and also
        // the drive into tanh below.
        s += rnd.Next() * 0.3 * std::exp(-t / 0.003) * punch;
        v[i] = float(std::tanh(s * (1 + punch)) * 0.95);
    }
    return v;
}

Voice Snare(uint32_t seed) {
    long n = long(0.3 * kRate);
    Voice v(n);
    Noise rnd(seed);
    Filter f;
    f.Set(2200, 0.9);
    double phase = 0;
    for (long i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        phase += (185 + 40 * std::exp(-t / 0.01)) / kRate;
        double tone = std::sin(2 * kPi * phase) * std::exp(-t / 0.05) * 0.6;
        // Called only to advance the filter: the low-pass result is dropped and the band output is
        // read from f.band.
        f.Low(rnd.Next());
        double noise = f.band * 1.6 * std::exp(-t / 0.11);
        v[i] = float((tone + noise) * 0.9);
    }
    return v;
}

Voice Clap(uint32_t seed) {
    long n = long(0.35 * kRate);
    Voice v(n);
    Noise rnd(seed);
    Filter f;
    f.Set(1300, 1.6);
    for (long i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        double env = 0;
        for (int k = 0; k < 3; ++k) {
            double tk = t - k * 0.011;
            // Three strikes 11 ms apart. The first two die within milliseconds and the last rings
            // on. Taking the loudest instead of the sum keeps the envelope at 1 or less; when the
            // second strike lands, the first is down to about 0.25.
            if (tk >= 0) env = std::max(env, std::exp(-tk / (k == 2 ? 0.12 : 0.008)));
        }
        f.Low(rnd.Next());
        v[i] = float(f.band * env * 2.2);
    }
    return v;
}

namespace {

// High-passed noise that dies away: hats and the crash.
Voice NoiseBurst(double seconds, double cutoff, double q, double decay, double gain, uint32_t seed) {
    long n = long(seconds * kRate);
    Voice v(n);
    Noise rnd(seed);
    Filter f;
    f.Set(cutoff, q);
    for (long i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        v[i] = float(f.High(rnd.Next()) * std::exp(-t / decay) * gain);
    }
    return v;
}

}  // namespace

// Six decay times leave about 0.25 percent of the level, so a hat with decay 0.025 lasts 0.16 s.
Voice Hat(double decay, uint32_t seed) { return NoiseBurst(decay * 6 + 0.01, 7500, 0.7, decay, 0.8, seed); }
Voice Crash(uint32_t seed) { return NoiseBurst(2.2, 5000, 0.6, 0.45, 0.7, seed); }

Voice Riser(double seconds, uint32_t seed) {
    long n = long(seconds * kRate);
    Voice v(n);
    Noise rnd(seed);
    Filter f;
    for (long i = 0; i < n; ++i) {
        double x = double(i) / n;
        // Squaring x holds the sweep back: halfway the cutoff is 2050 Hz, and it nears 7300 Hz
        // only at the end. The level rises the same way and stops at its loudest, so something
        // should follow at once.
        if (i % 16 == 0) f.Set(300 + 7000 * x * x, 2.5);
        f.Low(rnd.Next());
        v[i] = float(f.band * x * x * 1.2);
    }
    return v;
}

}  // namespace synth

// Every sound of the game, synthesised here: three music layers in one key and
// tempo that loop without a seam, thirteen notes of a scale, and two effects.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/limiter.h"
#include "tools/assetgen.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;

// 125 beats a minute makes a sixteenth exactly 5292 samples, so every bar
// and the whole loop fall on whole samples.
constexpr long kStep = 5292;
// A bar is 84672 samples, or 1.92 seconds. The melody, chords and drums are placed in these units,
// so the length of a step has to stay a whole number.
constexpr long kBar = 16 * kStep;
constexpr int kBars = 24;
constexpr long kLoop = kBars * kBar;  // 2032128 samples, 46.08 seconds

// Equal temperament with note 69 at 440 Hz; twelve more doubles it, so 81 gives 880. Fractions are
// allowed, and Pad uses them to detune by hundredths of a semitone.
double MidiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Repeatable noise from a xorshift generator: the same seed gives the same samples, so a sound
// comes out alike on every run.
struct Noise {
    uint32_t state;
    // Xorshift never leaves a state of zero, so a seed of 0 is replaced by 1.
    explicit Noise(uint32_t seed) : state(seed ? seed : 1) {}
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Reading the 32 bits as signed and dividing by 2^31 spreads the values over -1 to 1.
        return float(int32_t(state)) / 2147483648.0f;
    }
};

// Band-limited sawtooth (polyBLEP), -1..1.
struct Saw {
    // Position in the cycle, from 0 up to 1. Instruments may set it before the first Next, so that
    // detuned saws do not start in step.
    double phase = 0;
    // Correction that smooths the saw's jump, for phase t and phase step dt. It is non-zero only
    // within one sample of the wrap: at t = 0 it is -1, which turns the raw -1 into 0, the middle
    // of the jump, and at t = dt it has faded to 0.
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
        // One subtraction is enough as long as hz stays below the sample rate, since phase then
        // grows by less than 1 a call.
        if (phase >= 1) phase -= 1;
        return v;
    }
};

// State-variable filter (trapezoidal), low and band outputs.
struct Filter {
    // ic1 and ic2 are the filter's memory; the rest are coefficients. They start at zero, so Low
    // returns silence until Set has been called.
    double ic1 = 0, ic2 = 0, a1 = 0, a2 = 0, a3 = 0, k = 1;
    // The band-pass output of the latest Low call. Code that wants it calls Low for each sample
    // and reads this afterwards, often dropping the value returned.
    double band = 0;
    // Changes only the coefficients and leaves the memory alone, so a cutoff can be swept in the
    // middle of a note. A larger q makes the resonance at the cutoff stronger.
    void Set(double hz, double q) {
        // The tangent below grows without bound as hz nears half the sample rate; the clamp holds
        // it at 19845 Hz or less.
        hz = std::min(hz, kRate * 0.45);
        double g = std::tan(kPi * hz / kRate);
        k = 1 / q;
        a1 = 1 / (1 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    // Advances the filter by one sample. Call either Low or High once a sample, not both, because
    // each moves the memory on.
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
        // Low must run first: it refreshes band, and the high-pass is what remains of the input
        // once the scaled band and the low part are taken away.
        double low = Low(x);
        return x - k * band - low;
    }
};

// Interleaved stereo that may be a loop: writes past the end wrap to the start.
struct Track {
    std::vector<float> data;
    long frames;
    bool wraps;
    // Sized in frames, each holding a left and a right float.
    Track(long n, bool loop) : data(size_t(n) * 2, 0.0f), frames(n), wraps(loop) {}
    // Adds to what is there, so voices and effects can overlap in one track. The index i must be
    // zero or more, because % keeps the sign of a negative number.
    void Add(long i, float l, float r) {
        // In a loop of kLoop frames, frame kLoop + 100 lands on frame 100, so the tail of a late
        // note sounds under the opening.
        if (wraps) i %= frames;
        else if (i >= frames) return;
        data[size_t(i) * 2] += l;
        data[size_t(i) * 2 + 1] += r;
    }
};

// One rendered voice before it is placed: mono, panned when added.
using Voice = std::vector<float>;

// ---- Instruments -------------------------------------------------------------

// Three detuned saws through a soft low-pass; slow in, slow out.
Voice Pad(double note, double seconds, double cutoff, uint32_t seed) {
    const double attack = 0.35, release = 1.1;
    // The voice outlasts the requested seconds by its release, which overlaps whatever is placed
    // next.
    long n = long((seconds + release) * kRate);
    Voice v(n);
    Noise rnd(seed);
    Saw saws[3];
    // Random start phases, from 0 to 1, keep the three saws from beginning with one shared edge;
    // the seed makes each pad note differ.
    for (Saw& s : saws) s.phase = (rnd.Next() + 1) / 2;
    const double cents[3] = {-9, 0, 8};
    double hz[3];
    // A hundred cents make a semitone, so -9 becomes note - 0.09. The slightly unequal pitches
    // beat slowly against each other.
    for (int i = 0; i < 3; ++i) hz[i] = MidiToHz(note + cents[i] / 100);
    Filter f;
    f.Set(cutoff, 0.8);
    for (long i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        double env = std::min(1.0, t / attack);
        if (t > seconds) env *= std::max(0.0, 1 - (t - seconds) / release);
        double s = (saws[0].Next(hz[0]) + saws[1].Next(hz[1]) + saws[2].Next(hz[2])) / 3;
        // Squaring the envelope softens both ends: halfway through the attack the gain is 0.25
        // rather than 0.5.
        v[i] = float(f.Low(s) * env * env);
    }
    return v;
}

// Saw pluck whose filter closes quickly: the arpeggios.
Voice Pluck(double note, double decay, double brightness) {
    // After five decay times the envelope is down to e^-5, about 0.7 percent, so the cut at the
    // end is hardly heard. A decay of 0.09 gives 0.47 seconds.
    long n = long((decay * 5 + 0.02) * kRate);
    Voice v(n);
    Saw saw, sub;
    Filter f;
    double hz = MidiToHz(note);
    for (long i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        // The cutoff falls from 180 + brightness towards 180 Hz, faster than the volume does. It
        // is renewed every 16 samples, about a third of a millisecond, to save a tangent and an
        // exponential on each one.
        if (i % 16 == 0) f.Set(180 + brightness * std::exp(-t / (decay * 0.6)), 1.4);
        // The 2 ms ramp keeps the start from clicking.
        double env = std::exp(-t / decay) * std::min(1.0, t / 0.002);
        double s = saw.Next(hz) * 0.7 + sub.Next(hz * 0.5) * 0.3;
        v[i] = float(f.Low(s) * env);
    }
    return v;
}

// A bell-like tone of harmonic partials, higher ones dying first. Harmonic, so
// the pitch reads clearly on top of the music.
Voice Bell(double hz, double decay) {
    long n = long((decay * 5) * kRate);
    Voice v(n);
    const double amp[6] = {1.0, 0.5, 0.32, 0.16, 0.08, 0.05};
    // Each partial is a rotating phasor with its own decay, stepped per sample.
    struct Partial {
        double re, im, c, s, gain, fall;
    };
    // Room for the six harmonics plus the shimmer; count tells how many are in use.
    Partial parts[7];
    int count = 0;
    // Harmonics at 16 kHz or above are left out. A 3000 Hz tone would keep five, up to 15000, and
    // drop the sixth at 18000.
    for (int h = 0; h < 6 && hz * (h + 1) < 16000; ++h) {
        double w = 2 * kPi * hz * (h + 1) / kRate;
        // The decay time shrinks with the square of the harmonic number. With decay 0.28 the
        // fundamental's own gain lasts 0.616 seconds and the second harmonic's a quarter of that,
        // 0.154, both on top of the shared envelope.
        double fall = std::exp(-double((h + 1) * (h + 1)) / (decay * 2.2 * kRate));
        // The output is the im part, so starting at re = 1, im = 0 makes each harmonic a sine that
        // begins at zero.
        parts[count++] = {1, 0, std::cos(w), std::sin(w), amp[h], fall};
    }
    // A faint bright shimmer on the strike.
    double w = 2 * kPi * hz * 3.01 / kRate;
    // At 3.01 times the pitch it falls just beside the third harmonic. It has its own decay of 30
    // ms, so it is heard only at the strike.
    parts[count++] = {std::cos(1.3), std::sin(1.3), std::cos(w), std::sin(w), 0.12,
                      std::exp(-1.0 / (0.03 * kRate))};
    const double fall = std::exp(-1.0 / (decay * kRate));
    double env = 1;
    for (long i = 0; i < n; ++i) {
        double s = 0;
        for (int k = 0; k < count; ++k) {
            Partial& p = parts[k];
            s += p.im * p.gain;
            // The new re goes into a temporary, because the next line still needs the old one to
            // rotate im. Writing it straight back would distort the rotation.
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

// Bass: sine body plus filtered saw, with drive for the harder layers.
Voice Bass(double note, double seconds, double cutoff, double drive) {
    const double release = 0.06;
    long n = long((seconds + release) * kRate);
    Voice v(n);
    Saw saw;
    Filter f;
    double hz = MidiToHz(note), phase = 0;
    for (long i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        // The cutoff opens at twice the given value and settles at half of it: 320 starts at 640
        // Hz and falls towards 160.
        if (i % 16 == 0) f.Set(cutoff * (0.5 + 1.5 * std::exp(-t / 0.08)), 1.2);
        double env = std::min(1.0, t / 0.004);
        if (t > seconds) env *= std::max(0.0, 1 - (t - seconds) / release);
        phase += hz / kRate;
        // Only the saw passes the filter; the sine stays whole, so the fundamental keeps its
        // weight however low the cutoff.
        double s = std::sin(2 * kPi * phase) * 0.7 + f.Low(saw.Next(hz)) * 0.6;
        // Dividing by tanh(drive) maps an input of 1 to 1 at any drive, so more drive adds
        // harmonics without simply making the note louder.
        s = std::tanh(s * drive) / std::tanh(drive);
        v[i] = float(s * env);
    }
    return v;
}

// The lead: two detuned saws and a square an octave down, with a late vibrato.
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
        // Vibrato of 0.6 percent at 5.5 Hz, absent for the first 0.18 seconds and full at 0.38. A
        // note of two sixteenths, held about 0.22 seconds, therefore stays almost straight.
        double vib = 1 + 0.006 * std::sin(2 * kPi * 5.5 * t) * std::min(1.0, std::max(0.0, (t - 0.18) / 0.2));
        double hz = base * vib;
        if (i % 16 == 0) f.Set(1400 + 3600 * std::exp(-t / 0.25), 1.1);
        double env = std::min(1.0, t / 0.008) * (0.8 + 0.2 * std::exp(-t / 0.2));
        if (t > seconds) env *= std::max(0.0, 1 - (t - seconds) / release);
        // The sign of a saw at half the frequency gives the square an octave down.
        double sq = c.Next(hz * 0.5) > 0 ? 1.0 : -1.0;
        double s = a.Next(hz * 1.003) * 0.45 + b.Next(hz * 0.997) * 0.45 + sq * 0.15;
        s = std::tanh(f.Low(s) * 1.6);
        v[i] = float(s * env);
    }
    return v;
}

// A sine whose pitch drops from 176 Hz towards 46 in a few hundredths of a second, plus a very
// short noise click. A larger punch gives more click and drives the tanh harder.
Voice Kick(double punch) {
    long n = long(0.45 * kRate);
    Voice v(n);
    double phase = 0;
    Noise rnd(77);
    for (long i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        double hz = 46 + 130 * std::exp(-t / 0.035);
        // Phase is summed sample by sample because the pitch moves; sin(2 pi hz t) with a changing
        // hz would give the wrong pitch.
        phase += hz / kRate;
        double s = std::sin(2 * kPi * phase) * std::exp(-t / 0.22);
        s += rnd.Next() * 0.3 * std::exp(-t / 0.003) * punch;
        v[i] = float(std::tanh(s * (1 + punch)) * 0.95);
    }
    return v;
}

// A short falling tone for the drum's body and band-passed noise around 2200 Hz for its rattle.
// The noise lasts about twice as long.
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
        f.Low(rnd.Next());
        double noise = f.band * 1.6 * std::exp(-t / 0.11);
        v[i] = float((tone + noise) * 0.9);
    }
    return v;
}

// Three noise bursts 11 ms apart, heard as several hands; the first two die in 8 ms and the last
// rings on for 120.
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
            // Taking the louder burst instead of the sum keeps the envelope at 1 or below where
            // bursts overlap.
            if (tk >= 0) env = std::max(env, std::exp(-tk / (k == 2 ? 0.12 : 0.008)));
        }
        f.Low(rnd.Next());
        v[i] = float(f.band * env * 2.2);
    }
    return v;
}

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

// Six decay times and 10 ms: a closed hat of 0.025 lasts 0.16 seconds and fades to about a quarter
// of a percent.
Voice Hat(double decay, uint32_t seed) { return NoiseBurst(decay * 6 + 0.01, 7500, 0.7, decay, 0.8, seed); }
Voice Crash(uint32_t seed) { return NoiseBurst(2.2, 5000, 0.6, 0.45, 0.7, seed); }

// Rising filtered noise over the given length, ending at its loudest.
Voice Riser(double seconds, uint32_t seed) {
    long n = long(seconds * kRate);
    Voice v(n);
    Noise rnd(seed);
    Filter f;
    for (long i = 0; i < n; ++i) {
        double x = double(i) / n;
        // Cutoff and volume both follow x squared, so most of the rise comes late: halfway
        // through, the cutoff is 2050 Hz and the level a quarter of its final value.
        if (i % 16 == 0) f.Set(300 + 7000 * x * x, 2.5);
        f.Low(rnd.Next());
        v[i] = float(f.band * x * x * 1.2);
    }
    return v;
}

// ---- Mixing --------------------------------------------------------------------

struct Send {
    // pan runs from -1, left, to 1, right. delay and reverb are shares of the already panned and
    // scaled signal, so turning gain down lowers the echoes too.
    double gain, pan, delay, reverb;
    bool pump;  // ducks under the kick
};

// Gain of a pad ducking under the kick, by position within the beat.
double PumpGain(long at) {
    // Filled on the first call and kept for later ones, which saves an exponential per pad sample.
    static std::vector<float> table;
    if (table.empty()) {
        table.resize(4 * kStep);
        // The gain is 0.45 on the beat and recovers with a time constant of 0.11 seconds, reaching
        // about 0.99 before the next beat at 0.48.
        for (long i = 0; i < 4 * kStep; ++i) table[i] = float(1 - 0.55 * std::exp(-double(i) / kRate / 0.11));
    }
    // The loop is exactly 96 beats long, so positions past its end still fall on the right part of
    // the beat.
    return table[at % (4 * kStep)];
}

// Three looping buses of equal length. Place fills them with voices, and Master later runs the
// effects over delay and reverb and adds the results to dry.
struct Mix {
    Track dry, delay, reverb;
    explicit Mix(long n) : dry(n, true), delay(n, true), reverb(n, true) {}

    void Place(const Voice& v, long start, const Send& s) {
        // Equal-power panning: the squares of left and right add up to 1. Centre gives 0.707 on
        // both sides, and -1 gives 1 and 0.
        double left = std::cos((s.pan + 1) * kPi / 4), right = std::sin((s.pan + 1) * kPi / 4);
        for (size_t i = 0; i < v.size(); ++i) {
            long at = start + long(i);
            double x = v[i] * s.gain;
            // Uses the position in the piece, not in the voice, so a pad held over several beats
            // ducks on each of them.
            if (s.pump) x *= PumpGain(at);
            float l = float(x * left), r = float(x * right);
            dry.Add(at, l, r);
            if (s.delay > 0) delay.Add(at, float(l * s.delay), float(r * s.delay));
            if (s.reverb > 0) reverb.Add(at, float(l * s.reverb), float(r * s.reverb));
        }
    }
};

// The effects run twice round the loop and keep the second lap, so the tail
// of the end is already ringing at the start: the loop has no seam.
void PingPongDelay(const Track& in, Track& out, long time, double feedback) {
    const long n = in.frames;
    // Ring buffers one delay time long; time must be above zero. They and the filters keep their
    // contents from the first lap to the second, which is what carries the tail over.
    std::vector<float> lineL(time, 0), lineR(time, 0);
    Filter damp[2];
    damp[0].Set(3500, 0.7);
    damp[1].Set(3500, 0.7);
    long pos = 0;
    for (long lap = 0; lap < 2; ++lap) {
        for (long i = 0; i < n; ++i) {
            float inL = in.data[size_t(i) * 2], inR = in.data[size_t(i) * 2 + 1];
            // Read before the slot is overwritten: it still holds what was stored there time
            // frames ago.
            float dl = lineL[pos], dr = lineR[pos];
            // Mono in on the left, each repeat crosses to the other side.
            lineL[pos] = float((inL + inR) * 0.5 + damp[0].Low(dr) * feedback);
            // The right line gets nothing but the left line's echoes. With feedback 0.42 an input
            // repeats on the left at full level, on the right at 0.42, then on the left at 0.18,
            // each echo duller than the last.
            lineR[pos] = float(damp[1].Low(dl) * feedback);
            pos = (pos + 1) % time;
            if (lap == 1) out.Add(i, dl, dr);
        }
    }
}

// An echo that feeds back into itself every buf.size() samples through a one-pole low-pass, so
// high tones die first. The feedback must stay below 1 or the echoes would grow.
struct Comb {
    std::vector<float> buf;
    size_t pos = 0;
    float store = 0;
    explicit Comb(size_t n) : buf(n, 0) {}
    float Process(float x, float feedback, float damp) {
        float y = buf[pos];
        // With damp 0.25 the fed-back value is three quarters the new sample and one quarter the
        // previous result.
        store = y * (1 - damp) + store * damp;
        buf[pos] = x + store * feedback;
        if (++pos == buf.size()) pos = 0;
        return y;
    }
};

// Thickens the echoes. An impulse of 1 comes out as -1 at once, then as 1, 0.5, 0.25 and so on,
// one buffer length apart.
struct AllPass {
    std::vector<float> buf;
    size_t pos = 0;
    explicit AllPass(size_t n) : buf(n, 0) {}
    float Process(float x) {
        float b = buf[pos];
        buf[pos] = x + b * 0.5f;
        if (++pos == buf.size()) pos = 0;
        return b - x;
    }
};

// Mono input feeds eight combs side by side, whose sum then passes four all-passes in a row, once
// per channel. size is the combs' feedback and sets how long the tail lasts.
void Reverb(const Track& in, Track& out, float size) {
    // Lengths in samples, about 25 to 37 ms. They differ so that the echoes do not pile up at one
    // interval.
    const size_t combs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    const size_t passes[4] = {556, 441, 341, 225};
    std::vector<Comb> c[2];
    std::vector<AllPass> a[2];
    for (int ch = 0; ch < 2; ++ch) {
        // The right channel's lines are 23 samples longer, so the two sides differ and mono input
        // comes out wide.
        for (size_t n : combs) c[ch].emplace_back(n + ch * 23);
        for (size_t n : passes) a[ch].emplace_back(n + ch * 23);
    }
    const long n = in.frames;
    for (long lap = 0; lap < 2; ++lap) {
        for (long i = 0; i < n; ++i) {
            // The 0.5 averages the channels; the 0.03 offsets the build-up in the combs. At
            // feedback 0.84 each one raises a steady input 6.25 times, so eight give 50, brought
            // back to 1.5.
            float x = (in.data[size_t(i) * 2] + in.data[size_t(i) * 2 + 1]) * 0.5f * 0.03f;
            float y[2];
            for (int ch = 0; ch < 2; ++ch) {
                float s = 0;
                for (Comb& comb : c[ch]) s += comb.Process(x, size, 0.25f);
                for (AllPass& ap : a[ch]) s = ap.Process(s);
                y[ch] = s;
            }
            if (lap == 1) out.Add(i, y[0], y[1]);
        }
    }
}

// ---- Mastering -------------------------------------------------------------------

// Levels the game is mixed to, in dBFS. Every music layer has the same loudness,
// so the cross-fade never jumps, with room above it for the notes and effects;
// those peak a little below -3 dBFS alone, so that they stand clearly above
// the music and the mixer's limiter seldom has work to do.
constexpr double kMusicRmsDb = -20.0;
constexpr double kMusicPeakDb = -10.5;  // the encoder adds up to about half a decibel
constexpr double kEffectPeakDb = -4.0;
constexpr float kMasterReleaseMs = 50.0f;

// Amplitude ratio for a level in decibels: -20 gives 0.1 and 0 gives 1.
double FromDb(double db) { return std::pow(10.0, db / 20.0); }

// Root mean square over the samples of both channels together; an empty vector gives 0.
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
    // Output lags input by the look-ahead, so collection starts that much later. For a loop,
    // output frame 0 is taken at step n + look-ahead, which matches input step n, the first frame
    // of the second lap.
    const long keepFrom = (loop ? n : 0) + kLimiterLookahead;
    const long steps = keepFrom + n;
    std::vector<float> out(stereo.size());
    for (long step = 0; step < steps; ++step) {
        float frame[2] = {0, 0};
        // A single sound is followed by silence, which pushes its last frames out of the limiter;
        // a loop simply reads on from its start.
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

// Sums the buses, rounds off the peaks and brings the layer to the music's
// loudness; the few peaks left above its ceiling are limited.
std::vector<float> Master(Mix& mix, double drive) {
    // Both effects add into this one track. It must be as long as the dry bus, because the two are
    // summed index by index.
    Track wet(mix.dry.frames, true);
    // Three sixteenths, 0.36 seconds, so the repeats fall on the grid but off the beat.
    PingPongDelay(mix.delay, wet, 3 * kStep, 0.42);
    Reverb(mix.reverb, wet, 0.84f);
    std::vector<float> out(mix.dry.data.size());
    for (size_t i = 0; i < out.size(); ++i) {
        double x = mix.dry.data[i] + wet.data[i];
        // Dividing by drive leaves quiet samples nearly unchanged and caps loud ones at 1 / drive,
        // for instance 0.59 at drive 1.7.
        out[i] = float(std::tanh(x * drive) / drive);
    }
    // Limiting takes a little off the loudness: a second round puts it back.
    for (int round = 0; round < 2; ++round) {
        // The loudness is the divisor, so the mix must not be silent. Limiting follows scaling in
        // each round, which makes the peak ceiling the last thing applied.
        Scale(out, FromDb(kMusicRmsDb) / Rms(out));
        Limit(out, kMusicPeakDb, true);
    }
    return out;
}

// A short sound in stereo, its peak a little below -3 dBFS; limitDb, when
// below 0, first takes its strike down that far against the rest of it.
std::vector<float> Finished(const Voice& left, const Voice& right, double limitDb = 0) {
    // The length comes from left, so right must be at least as long.
    std::vector<float> out(left.size() * 2);
    for (size_t i = 0; i < left.size(); ++i) {
        out[i * 2] = left[i];
        out[i * 2 + 1] = right[i];
    }
    double top = 0;
    for (float v : out) top = std::max(top, std::fabs(double(v)));
    // Silence has no peak to scale by and is returned unchanged.
    if (top == 0) return out;
    if (limitDb < 0) {
        // Brings the peak to 1 first, so that limitDb counts from the sound's own peak whatever
        // level it was rendered at.
        Scale(out, 1 / top);
        Limit(out, limitDb, false);
        // The peak is now taken to be at the limit. With limitDb -5 the last scaling raises the
        // sound by 1 dB instead of lowering it by 4, so everything below the limit ends 5 dB
        // louder.
        top = FromDb(limitDb);
    }
    Scale(out, FromDb(kEffectPeakDb) / top);
    return out;
}

// ---- The piece -------------------------------------------------------------------

// A minor, one chord every two bars: three eight-bar phrases.
struct Chord {
    int bass;
    int tones[3];
};
// MIDI notes. The chords are inverted so that their tones stay between 55 and 65, which lets the
// pads move by small steps while the bass takes the root.
const Chord kAm{45, {57, 60, 64}}, kF{41, {57, 60, 65}}, kC{48, {55, 60, 64}}, kG{43, {55, 59, 62}},
    kDm{38, {57, 62, 65}}, kE{40, {56, 59, 64}};
// ChordAt indexes this with bar / 2, so the count must be half of kBars; AddPads also counts to
// 12.
const Chord kChords[12] = {kAm, kF, kC, kG, kAm, kF, kDm, kE, kF, kG, kAm, kE};

struct Note {
    // step is 0 to 15 within the bar, length is in sixteenths and pitch is a MIDI note.
    int bar, step, length, pitch;
};
// The tune, in sixteenths.
const Note kMelody[] = {
    {0, 0, 6, 76}, {0, 6, 2, 74}, {0, 8, 4, 72}, {0, 12, 4, 69},
    {1, 0, 4, 72}, {1, 4, 4, 76}, {1, 8, 8, 81},
    {2, 0, 6, 81}, {2, 6, 2, 79}, {2, 8, 4, 77}, {2, 12, 4, 72},
    {3, 0, 8, 77}, {3, 8, 4, 76}, {3, 12, 4, 72},
    {4, 0, 6, 79}, {4, 6, 2, 76}, {4, 8, 4, 72}, {4, 12, 4, 76},
    {5, 0, 4, 79}, {5, 4, 4, 81}, {5, 8, 8, 79},
    {6, 0, 6, 74}, {6, 6, 2, 71}, {6, 8, 4, 67}, {6, 12, 4, 71},
    {7, 0, 8, 74}, {7, 8, 4, 79}, {7, 12, 4, 71},
    {8, 0, 6, 81}, {8, 6, 2, 79}, {8, 8, 4, 76}, {8, 12, 4, 72},
    {9, 0, 4, 76}, {9, 4, 4, 69}, {9, 8, 8, 72},
    {10, 0, 6, 84}, {10, 6, 2, 81}, {10, 8, 4, 77}, {10, 12, 4, 81},
    {11, 0, 8, 79}, {11, 8, 4, 77}, {11, 12, 4, 76},
    {12, 0, 6, 77}, {12, 6, 2, 76}, {12, 8, 4, 74}, {12, 12, 4, 69},
    {13, 0, 4, 74}, {13, 4, 4, 77}, {13, 8, 8, 81},
    {14, 0, 6, 80}, {14, 6, 2, 83}, {14, 8, 4, 76}, {14, 12, 4, 80},
    {15, 0, 8, 83}, {15, 8, 4, 80}, {15, 12, 4, 76},
    {16, 0, 4, 81}, {16, 4, 4, 84}, {16, 8, 4, 81}, {16, 12, 4, 77},
    {17, 0, 4, 79}, {17, 4, 4, 81}, {17, 8, 8, 77},
    {18, 0, 4, 83}, {18, 4, 4, 86}, {18, 8, 4, 83}, {18, 12, 4, 79},
    {19, 0, 4, 81}, {19, 4, 4, 83}, {19, 8, 8, 79},
    {20, 0, 4, 84}, {20, 4, 4, 88}, {20, 8, 4, 84}, {20, 12, 4, 81},
    {21, 0, 4, 83}, {21, 4, 4, 84}, {21, 8, 8, 81},
    {22, 0, 6, 80}, {22, 6, 2, 81}, {22, 8, 4, 83}, {22, 12, 4, 88},
    {23, 0, 4, 86}, {23, 4, 4, 84}, {23, 8, 4, 83}, {23, 12, 4, 80},
};

// First sample of a step: bar 7, step 12 is 7 * 84672 + 12 * 5292 = 656208.
long At(int bar, int step) { return long(bar) * kBar + long(step) * kStep; }
double Seconds(int steps) { return double(steps * kStep) / kRate; }
const Chord& ChordAt(int bar) { return kChords[bar / 2]; }

// The values index the gain, cutoff and drive tables, so their order must match those.
enum Layer { kCalm, kDriving, kIntense };

void AddPads(Mix& mix, Layer layer) {
    const double gain[3] = {0.30, 0.20, 0.22}, cutoff[3] = {1300, 1700, 2600};
    for (int c = 0; c < 12; ++c)
        for (int k = 0; k < 3; ++k) {
            // Holds for the two bars plus 0.05 seconds, then releases into the next chord; the
            // last chord's release wraps to the first. Each note has its own seed.
            Voice v = Pad(kChords[c].tones[k], Seconds(32) + 0.05, cutoff[layer], 1000 + c * 3 + k);
            // The three tones sit left, centre and right. Pads duck only in the layers that have a
            // kick.
            mix.Place(v, At(c * 2, 0), {gain[layer], -0.5 + 0.5 * k, 0, 0.6, layer != kCalm});
        }
}

void AddBass(Mix& mix, Layer layer) {
    for (int bar = 0; bar < kBars; ++bar) {
        int root = ChordAt(bar).bass;
        if (layer == kCalm) {
            mix.Place(Bass(root, Seconds(10), 320, 1.0), At(bar, 0), {0.45, 0, 0, 0.1, false});
            mix.Place(Bass(root, Seconds(5), 320, 1.0), At(bar, 10), {0.32, 0, 0, 0.1, false});
        } else if (layer == kDriving) {
            for (int e = 0; e < 8; ++e) {
                // Eighth notes jump between the root and the octave above it.
                int pitch = root + (e % 2 ? 12 : 0);
                mix.Place(Bass(pitch, Seconds(2) * 0.8, 900, 2.0), At(bar, e * 2), {0.34, 0, 0, 0, false});
            }
        } else {
            // Semitones above the root, one for each sixteenth: 12 is the octave, 7 the fifth and
            // 10 the minor seventh.
            const int offsets[16] = {0, 0, 12, 0, 0, 12, 0, 7, 0, 0, 12, 0, 0, 12, 10, 12};
            for (int s = 0; s < 16; ++s)
                mix.Place(Bass(root + offsets[s], Seconds(1) * 0.85, 1300, 3.0), At(bar, s),
                          {0.30, 0, 0, 0, false});
        }
    }
}

void AddArpeggio(Mix& mix, Layer layer) {
    // Indexes into notes: up five tones and back down without repeating either end, so the figure
    // cycles evenly every eight notes.
    const int pattern[8] = {0, 1, 2, 3, 4, 3, 2, 1};
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& ch = ChordAt(bar);
        // The chord an octave up, then its two lowest tones another octave higher. For kAm that is
        // 69, 72, 76, 81, 84.
        int notes[5] = {ch.tones[0] + 12, ch.tones[1] + 12, ch.tones[2] + 12, ch.tones[0] + 24, ch.tones[1] + 24};
        if (layer == kCalm) {
            for (int e = 0; e < 8; ++e) {
                double pan = (e % 2) ? 0.35 : -0.35;
                mix.Place(Bell(MidiToHz(notes[pattern[e]]), 0.45), At(bar, e * 2),
                          {0.16, pan, 0.45, 0.35, false});
            }
        } else {
            double bright = layer == kIntense ? 5200 : 3200;
            for (int s = 0; s < 16; ++s) {
                double pan = (s % 2) ? 0.4 : -0.4;
                double accent = (s % 4 == 0) ? 1.0 : 0.7;
                mix.Place(Pluck(notes[pattern[s % 8]], 0.09, bright), At(bar, s),
                          {0.13 * accent, pan, 0.3, 0.15, false});
            }
        }
    }
}

void AddMelody(Mix& mix, Layer layer) {
    for (const Note& n : kMelody) {
        // Phrases 0 to 2 of eight bars each. The calm layer joins in at phrase 1 and the driving
        // one at phrase 2, while the intense one plays throughout and doubles the last phrase an
        // octave up.
        int phrase = n.bar / 8;
        if (layer == kCalm) {
            if (phrase == 0) continue;
            mix.Place(Bell(MidiToHz(n.pitch), 0.7), At(n.bar, n.step), {0.22, 0.1, 0.3, 0.5, false});
        } else if (layer == kDriving) {
            if (phrase != 2) continue;
            mix.Place(Lead(n.pitch, Seconds(n.length) * 0.9), At(n.bar, n.step), {0.14, 0.05, 0.3, 0.3, false});
        } else {
            mix.Place(Lead(n.pitch, Seconds(n.length) * 0.92), At(n.bar, n.step), {0.19, 0.0, 0.28, 0.3, false});
            if (phrase == 2)
                mix.Place(Lead(n.pitch + 12, Seconds(n.length) * 0.9), At(n.bar, n.step),
                          {0.07, 0.3, 0.4, 0.3, false});
        }
    }
}

void AddDrums(Mix& mix, Layer layer) {
    // Each drum is rendered once and placed many times, since its samples do not depend on the
    // position.
    const Voice kick = Kick(layer == kIntense ? 1.0 : 0.6);
    const Voice clap = Clap(11), snare = Snare(12), closedHat = Hat(0.025, 13), openHat = Hat(0.12, 14),
                crash = Crash(15), shaker = Hat(0.04, 16);
    for (int bar = 0; bar < kBars; ++bar) {
        // Bars 7, 15 and 23, the last of each phrase.
        bool fillBar = bar % 8 == 7;
        if (layer == kCalm) {
            // The calm layer has no drums in its first phrase and afterwards only a soft shaker
            // between the eighths.
            if (bar < 8) continue;
            for (int e = 0; e < 8; ++e)
                mix.Place(shaker, At(bar, e * 2 + 1), {e % 2 ? 0.05 : 0.03, 0.3, 0, 0.3, false});
            continue;
        }
        for (int beat = 0; beat < 4; ++beat) mix.Place(kick, At(bar, beat * 4), {0.75, 0, 0, 0, false});
        // An extra kick two sixteenths before the end of every second bar leads into the next.
        if (layer == kIntense && bar % 2 == 1) mix.Place(kick, At(bar, 14), {0.55, 0, 0, 0, false});
        mix.Place(clap, At(bar, 4), {0.32, 0.05, 0, 0.25, false});
        mix.Place(clap, At(bar, 12), {0.32, 0.05, 0, 0.25, false});
        if (layer == kIntense) {
            mix.Place(snare, At(bar, 4), {0.38, -0.05, 0, 0.2, false});
            mix.Place(snare, At(bar, 12), {0.38, -0.05, 0, 0.2, false});
        }
        for (int s = 0; s < 16; ++s) {
            bool offbeat = s % 4 == 2;
            if (offbeat) mix.Place(layer == kIntense ? openHat : closedHat, At(bar, s), {0.16, 0.3, 0, 0.05, false});
            else if (layer == kIntense || s % 2 == 1)
                mix.Place(closedHat, At(bar, s), {s % 2 ? 0.07 : 0.1, 0.25, 0, 0, false});
        }
        if (fillBar) {
            // The snare roll fills the last half of the bar when intense and the last quarter
            // otherwise. Its gain grows by 0.03 a hit, from 0.12 to 0.33 or 0.21.
            int from = layer == kIntense ? 8 : 12;
            for (int s = from; s < 16; ++s)
                mix.Place(snare, At(bar, s), {0.12 + 0.03 * (s - from), -0.1, 0, 0.2, false});
            // Lasts exactly one bar, so its loudest point meets the crash that opens the next
            // phrase. The one in bar 23 leads back to bar 0 as the loop repeats.
            mix.Place(Riser(Seconds(16), 40 + bar), At(bar, 0), {layer == kIntense ? 0.22 : 0.12, 0, 0, 0.3, false});
        }
        if (bar % 8 == 0) mix.Place(crash, At(bar, 0), {layer == kIntense ? 0.28 : 0.18, -0.3, 0, 0.3, false});
    }
}

// Builds one layer on the shared grid of chords and bars. The layers have the same length and
// harmony, so they line up sample for sample and can be faded into one another at any point.
std::vector<float> RenderLayer(Layer layer) {
    Mix mix(kLoop);
    AddPads(mix, layer);
    AddBass(mix, layer);
    AddArpeggio(mix, layer);
    AddMelody(mix, layer);
    AddDrums(mix, layer);
    const double drive[3] = {1.0, 1.3, 1.7};
    return Master(mix, drive[layer]);
}

// ---- Effects and notes -------------------------------------------------------------

// Launch whoosh: noise swept up through a band-pass over a short thump.
std::vector<float> Rocket() {
    const long n = long(0.42 * kRate);
    Voice l(n), r(n);
    Noise rnd(901);
    Filter f;
    double phase = 0, thump = 0;
    for (long i = 0; i < n; ++i) {
        double t = double(i) / kRate, x = double(i) / n;
        if (i % 16 == 0) f.Set(500 + 5000 * std::pow(x, 0.7), 1.8);
        f.Low(rnd.Next());
        // Rises in 20 ms and falls to zero at the end, so the sound needs no extra fade.
        double env = std::min(1.0, t / 0.02) * std::pow(1 - x, 1.6);
        phase += (220 + 900 * x) / kRate;
        thump += (55 + 90 * std::exp(-t / 0.02)) / kRate;
        double s = f.band * 1.3 * env + std::sin(2 * kPi * phase) * 0.12 * env +
                   std::sin(2 * kPi * thump) * 0.5 * std::exp(-t / 0.05);
        // The sound moves from half left to half right as it plays.
        double pan = -0.5 + x;
        l[i] = float(s * std::cos((pan + 1) * kPi / 4));
        r[i] = float(s * std::sin((pan + 1) * kPi / 4));
    }
    // Its thump would stand far above the whoosh: it is taken down to let the whole sound up.
    return Finished(l, r, -5.0);
}

// Pickup chime: a quick rising A-major-sixth arpeggio of bells with a sparkle.
std::vector<float> PowerUp() {
    const long n = long(0.7 * kRate);
    Voice l(n), r(n);
    const double notes[3] = {81, 88, 93};
    for (int k = 0; k < 3; ++k) {
        Voice b = Bell(MidiToHz(notes[k]), 0.22);
        // The bells start 0, 45 and 90 ms in, and step from left over centre to right.
        long start = long(k * 0.045 * kRate);
        double pan = -0.3 + 0.3 * k;
        // A bell lasts 1.1 seconds but the sound only 0.7, so the first test cuts its tail at the
        // end of the buffer.
        for (long i = 0; i + start < n && i < long(b.size()); ++i) {
            l[i + start] += float(b[i] * (1 - pan) * 0.6);
            r[i + start] += float(b[i] * (1 + pan) * 0.6);
        }
    }
    Noise rnd(902);
    Filter f;
    f.Set(9000, 0.8);
    for (long i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        float s = float(f.High(rnd.Next()) * 0.08 * std::exp(-t / 0.08));
        l[i] += s;
        r[i] += s;
    }
    return Finished(l, r);
}

// The selection notes: A minor pentatonic from E4 up, thirteen steps.
const int kScale[13] = {64, 67, 69, 72, 74, 76, 79, 81, 84, 86, 88, 91, 93};

std::vector<float> ScaleNote(int step) {
    Voice tone = Bell(MidiToHz(kScale[step]), 0.28);
    // Cuts the 1.4 second bell to 0.9 seconds, which is why the end has to be faded below.
    tone.resize(long(0.9 * kRate));
    Voice l(tone.size()), r(tone.size());
    for (size_t i = 0; i < tone.size(); ++i) {
        // A straight fade over the last 2000 samples, about 45 ms. Adding to i rather than
        // subtracting from the size avoids unsigned wrap-around.
        double fade = i + 2000 > tone.size() ? double(tone.size() - i) / 2000 : 1.0;
        l[i] = float(tone[i] * fade * 0.95);
        r[i] = float(tone[i] * fade);
    }
    return Finished(l, r);
}

}  // namespace

// Renders and writes the three layers, the thirteen notes and the two effects. Returns the number
// of files that could not be written, so 0 means success; a failed file does not stop the others.
int GenerateSounds(const std::string& dataDir) {
    int failures = 0;
    int serial = 0x61c0;
    auto save = [&](const std::vector<float>& samples, const std::string& name, float quality) {
        std::string path = dataDir + "/" + name;
        // serial goes up with every file, written or not, so each one gets a different number.
        if (!WriteOgg(samples, path, quality, serial++)) {
            std::printf("assetgen: cannot write %s\n", path.c_str());
            ++failures;
        }
    };
    // Done before the first save, because the notes are written into this directory. Without it
    // nothing is rendered and the result is 1.
    if (!MakeDirs(dataDir + "/scale")) {
        std::printf("assetgen: cannot create %s/scale\n", dataDir.c_str());
        return 1;
    }
    save(RenderLayer(kCalm), "part1.ogg", 0.35f);
    save(RenderLayer(kDriving), "part2.ogg", 0.35f);
    save(RenderLayer(kIntense), "part3.ogg", 0.35f);
    for (int i = 0; i < 13; ++i) {
        char name[32];
        // Files count from 01 to 13 while the scale is indexed from 0, so 01.ogg holds the lowest
        // note.
        std::snprintf(name, sizeof name, "scale/%02d.ogg", i + 1);
        save(ScaleNote(i), name, 0.5f);
    }
    save(Rocket(), "G5 rakett.ogg", 0.5f);
    save(PowerUp(), "G5 power up2.ogg", 0.5f);
    return failures;
}

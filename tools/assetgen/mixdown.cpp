// The mix and its effect chain: voices placed on the dry bus with sends to a
// ping-pong delay and a reverb.
#include <cmath>
#include <vector>

#include "tools/assetgen/synth.h"

namespace synth {

namespace {

// Gain of a pad ducking under the kick, by position within the beat.
double PumpGain(long at) {
    static std::vector<float> table;
    // Filled on the first call and kept for later ones. The gain is 0.45 on the beat and climbs
    // back towards 1 with a time constant of 0.11 s.
    if (table.empty()) {
        table.resize(4 * kStep);
        for (long i = 0; i < 4 * kStep; ++i) table[i] = float(1 - 0.55 * std::exp(-double(i) / kRate / 0.11));
    }
    // The position must not be negative, as its remainder would then index before the table.
    return table[at % (4 * kStep)];
}

// A delay that feeds back on itself: a sample returns after buf.size() calls, scaled by feedback
// and dulled by the damp filter in the loop. Feedback must stay below 1 for the tail to die.
struct Comb {
    std::vector<float> buf;
    size_t pos = 0;
    float store = 0;
    explicit Comb(size_t n) : buf(n, 0) {}
    float Process(float x, float feedback, float damp) {
        float y = buf[pos];
        store = y * (1 - damp) + store * damp;
        buf[pos] = x + store * feedback;
        if (++pos == buf.size()) pos = 0;
        return y;
    }
};

// Spreads one sample into a train of echoes: an input of 1 gives -1 at once, then 1, 0.5, 0.25 and
// so on, buf.size() calls apart.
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

}  // namespace

void Mix::Place(const Voice& v, long start, const Send& s) {
    // Equal-power panning: the squares of the two gains add up to 1. Pan 0 gives about 0.707 on
    // both sides, and pan -1 the left side alone.
    double left = std::cos((s.pan + 1) * kPi / 4), right = std::sin((s.pan + 1) * kPi / 4);
    for (size_t i = 0; i < v.size(); ++i) {
        long at = start + long(i);
        double x = v[i] * s.gain;
        // Ducking follows the position in the mix, not in the voice, so a long pad dips on the
        // beats wherever it started.
        if (s.pump) x *= PumpGain(at);
        float l = float(x * left), r = float(x * right);
        dry.Add(at, l, r);
        // Sends are taken after gain, pan and ducking, so the effects follow the dry sound.
        if (s.delay > 0) delay.Add(at, float(l * s.delay), float(r * s.delay));
        if (s.reverb > 0) reverb.Add(at, float(l * s.reverb), float(r * s.reverb));
    }
}

void PingPongDelay(const Track& in, Track& out, long time, double feedback) {
    const long n = in.frames;
    std::vector<float> lineL(time, 0), lineR(time, 0);
    Filter damp[2];
    damp[0].Set(3500, 0.7);
    damp[1].Set(3500, 0.7);
    long pos = 0;
    // The first lap only fills the delay lines, and the second is written out. Echoes from the end
    // of the loop are thus already sounding at its start.
    for (long lap = 0; lap < 2; ++lap) {
        for (long i = 0; i < n; ++i) {
            float inL = in.data[size_t(i) * 2], inR = in.data[size_t(i) * 2 + 1];
            float dl = lineL[pos], dr = lineR[pos];
            // Mono in on the left, each repeat crosses to the other side.
            lineL[pos] = float((inL + inR) * 0.5 + damp[0].Low(dr) * feedback);
            // The right line is fed only by the left. With feedback 0.42 a sound repeats left at
            // full level, then right at 0.42, then left at about 0.18, duller on each crossing.
            lineR[pos] = float(damp[1].Low(dl) * feedback);
            pos = (pos + 1) % time;
            if (lap == 1) out.Add(i, dl, dr);
        }
    }
}

void Reverb(const Track& in, Track& out, float size) {
    const size_t combs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    const size_t passes[4] = {556, 441, 341, 225};
    std::vector<Comb> c[2];
    std::vector<AllPass> a[2];
    for (int ch = 0; ch < 2; ++ch) {
        // The right channel's lines are 23 samples longer, 1139 beside 1116, so one mono input
        // gives two different tails and a wide sound.
        for (size_t n : combs) c[ch].emplace_back(n + ch * 23);
        for (size_t n : passes) a[ch].emplace_back(n + ch * 23);
    }
    const long n = in.frames;
    for (long lap = 0; lap < 2; ++lap) {
        for (long i = 0; i < n; ++i) {
            // The input is cut down because the combs build it up: with size 0.84 a steady signal
            // grows 6.25 times in a comb, and eight are added together.
            float x = (in.data[size_t(i) * 2] + in.data[size_t(i) * 2 + 1]) * 0.5f * 0.03f;
            float y[2];
            for (int ch = 0; ch < 2; ++ch) {
                float s = 0;
                for (Comb& comb : c[ch]) s += comb.Process(x, size, 0.25f);
                for (AllPass& ap : a[ch]) s = ap.Process(s);
                y[ch] = s;
            }
            // As in the delay, the first lap only builds up the tail that the loop's end leaves
            // over its start.
            if (lap == 1) out.Add(i, y[0], y[1]);
        }
    }
}

}  // namespace synth

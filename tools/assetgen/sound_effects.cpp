// The sound effects and the selection notes.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/assetgen/synth.h"

namespace synth {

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
        double env = std::min(1.0, t / 0.02) * std::pow(1 - x, 1.6);
        phase += (220 + 900 * x) / kRate;
        thump += (55 + 90 * std::exp(-t / 0.02)) / kRate;
        double s = f.band * 1.3 * env + std::sin(2 * kPi * phase) * 0.12 * env +
                   std::sin(2 * kPi * thump) * 0.5 * std::exp(-t / 0.05);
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
        long start = long(k * 0.045 * kRate);
        double pan = -0.3 + 0.3 * k;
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

namespace {

// The selection notes: A minor pentatonic from E4 up, thirteen steps.
const int kScale[13] = {64, 67, 69, 72, 74, 76, 79, 81, 84, 86, 88, 91, 93};

}  // namespace

std::vector<float> ScaleNote(int step) {
    Voice tone = Bell(MidiToHz(kScale[step]), 0.28);
    tone.resize(long(0.9 * kRate));
    Voice l(tone.size()), r(tone.size());
    for (size_t i = 0; i < tone.size(); ++i) {
        double fade = i + 2000 > tone.size() ? double(tone.size() - i) / 2000 : 1.0;
        l[i] = float(tone[i] * fade * 0.95);
        r[i] = float(tone[i] * fade);
    }
    return Finished(l, r);
}

}  // namespace synth

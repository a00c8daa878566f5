// The music: one piece in A minor at 125 beats a minute, in three layers of
// rising intensity over the same loop.
#include <cmath>
#include <vector>

#include "tools/assetgen/synth.h"

namespace synth {

namespace {

// A minor, one chord every two bars: three eight-bar phrases.
struct Chord {
    // MIDI note of the root, which the bass line plays.
    int bass;
    // MIDI notes in rising order, laid out so that neighbouring chords share tones: from kAm to kF
    // only 64 moves, to 65.
    int tones[3];
};
const Chord kAm{45, {57, 60, 64}}, kF{41, {57, 60, 65}}, kC{48, {55, 60, 64}}, kG{43, {55, 59, 62}},
    kDm{38, {57, 62, 65}}, kE{40, {56, 59, 64}};
// Twelve chords of two bars cover the 24 bars. A change in length must keep this table, kBars and
// the melody in step.
const Chord kChords[12] = {kAm, kF, kC, kG, kAm, kF, kDm, kE, kF, kG, kAm, kE};

// Bars count from 0 and steps are sixteenths within the bar, 0 to 15. Length is in steps and pitch
// is a MIDI note.
struct Note {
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

// Turns a musical position into a frame of the loop; bar 1, step 4 is kBar + 4 * kStep.
long At(int bar, int step) { return long(bar) * kBar + long(step) * kStep; }
double Seconds(int steps) { return double(steps * kStep) / kRate; }
// Integer division gives two bars the same chord: bars 6 and 7 both take kChords[3], kG. The bar
// must be below 24.
const Chord& ChordAt(int bar) { return kChords[bar / 2]; }

void AddPads(Mix& mix, Layer layer) {
    // Indexed by the layer, so the values must stand in the order of the Layer enum.
    const double gain[3] = {0.30, 0.20, 0.22}, cutoff[3] = {1300, 1700, 2600};
    for (int c = 0; c < 12; ++c)
        for (int k = 0; k < 3; ++k) {
            // 32 steps are the chord's two bars. The extra 0.05 s and the pad's own release
            // overlap the next chord, so there is no gap. The seed differs for each pad: chord 2,
            // tone 1 gets 1007.
            Voice v = Pad(kChords[c].tones[k], Seconds(32) + 0.05, cutoff[layer], 1000 + c * 3 + k);
            // The three tones sit at pans -0.5, 0 and 0.5. Pads duck in the layers that have a
            // kick; the calm one has none.
            mix.Place(v, At(c * 2, 0), {gain[layer], -0.5 + 0.5 * k, 0, 0.6, layer != kCalm});
        }
}

void AddBass(Mix& mix, Layer layer) {
    for (int bar = 0; bar < kBars; ++bar) {
        int root = ChordAt(bar).bass;
        if (layer == kCalm) {
            // Two notes a bar, 10 steps and then 5, which leaves a short breath before the next
            // bar.
            mix.Place(Bass(root, Seconds(10), 320, 1.0), At(bar, 0), {0.45, 0, 0, 0.1, false});
            mix.Place(Bass(root, Seconds(5), 320, 1.0), At(bar, 10), {0.32, 0, 0, 0.1, false});
        } else if (layer == kDriving) {
            for (int e = 0; e < 8; ++e) {
                // Eighth notes jump between the root and the octave above it.
                int pitch = root + (e % 2 ? 12 : 0);
                mix.Place(Bass(pitch, Seconds(2) * 0.8, 900, 2.0), At(bar, e * 2), {0.34, 0, 0, 0, false});
            }
        } else {
            // Semitones above the root for the sixteen steps: 12 is the octave, 7 the fifth and 10
            // the minor seventh, which leads into the next bar.
            const int offsets[16] = {0, 0, 12, 0, 0, 12, 0, 7, 0, 0, 12, 0, 0, 12, 10, 12};
            for (int s = 0; s < 16; ++s)
                mix.Place(Bass(root + offsets[s], Seconds(1) * 0.85, 1300, 3.0), At(bar, s),
                          {0.30, 0, 0, 0, false});
        }
    }
}

void AddArpeggio(Mix& mix, Layer layer) {
    // Climbs through the five notes and back down without repeating the top or the bottom, so it
    // can run round without a stumble.
    const int pattern[8] = {0, 1, 2, 3, 4, 3, 2, 1};
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& ch = ChordAt(bar);
        // The chord an octave up, then its two lowest tones another octave higher. For kAm this is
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
            // Sixteenths play the eight-note pattern twice a bar, where the calm layer's eighths
            // play it once. Even steps sit left and odd ones right, and the first step of a beat
            // is louder.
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
        // Bars 0 to 7 are phrase 0, 8 to 15 phrase 1 and 16 to 23 phrase 2.
        int phrase = n.bar / 8;
        if (layer == kCalm) {
            // The calm layer saves the tune for the second and third phrases.
            if (phrase == 0) continue;
            mix.Place(Bell(MidiToHz(n.pitch), 0.7), At(n.bar, n.step), {0.22, 0.1, 0.3, 0.5, false});
        } else if (layer == kDriving) {
            // Here the tune enters only in the last phrase; the intense layer plays it throughout
            // and doubles it an octave up in that phrase.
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
    // The drum sounds are rendered once and placed many times, as a hit sounds the same in each
    // bar.
    const Voice kick = Kick(layer == kIntense ? 1.0 : 0.6);
    const Voice clap = Clap(11), snare = Snare(12), closedHat = Hat(0.025, 13), openHat = Hat(0.12, 14),
                crash = Crash(15), shaker = Hat(0.04, 16);
    for (int bar = 0; bar < kBars; ++bar) {
        // Bars 7, 15 and 23 close a phrase. Their fill leads into the crash on the next bar, and
        // for bar 23 that is bar 0 when the loop comes round.
        bool fillBar = bar % 8 == 7;
        if (layer == kCalm) {
            // The calm layer has no drums for a phrase, then only a shaker on the odd steps.
            if (bar < 8) continue;
            for (int e = 0; e < 8; ++e)
                mix.Place(shaker, At(bar, e * 2 + 1), {e % 2 ? 0.05 : 0.03, 0.3, 0, 0.3, false});
            continue;
        }
        for (int beat = 0; beat < 4; ++beat) mix.Place(kick, At(bar, beat * 4), {0.75, 0, 0, 0, false});
        // An extra, softer kick two steps before the end of odd bars pushes into the next one.
        if (layer == kIntense && bar % 2 == 1) mix.Place(kick, At(bar, 14), {0.55, 0, 0, 0, false});
        mix.Place(clap, At(bar, 4), {0.32, 0.05, 0, 0.25, false});
        mix.Place(clap, At(bar, 12), {0.32, 0.05, 0, 0.25, false});
        if (layer == kIntense) {
            mix.Place(snare, At(bar, 4), {0.38, -0.05, 0, 0.2, false});
            mix.Place(snare, At(bar, 12), {0.38, -0.05, 0, 0.2, false});
        }
        for (int s = 0; s < 16; ++s) {
            // Steps 2, 6, 10 and 14 lie halfway between the kicks.
            bool offbeat = s % 4 == 2;
            if (offbeat) mix.Place(layer == kIntense ? openHat : closedHat, At(bar, s), {0.16, 0.3, 0, 0.05, false});
            else if (layer == kIntense || s % 2 == 1)
                mix.Place(closedHat, At(bar, s), {s % 2 ? 0.07 : 0.1, 0.25, 0, 0, false});
        }
        if (fillBar) {
            // The snare roll grows by 0.03 a hit: the intense layer plays eight, from 0.12 to
            // 0.33, and the driving one four, up to 0.21.
            int from = layer == kIntense ? 8 : 12;
            for (int s = from; s < 16; ++s)
                mix.Place(snare, At(bar, s), {0.12 + 0.03 * (s - from), -0.1, 0, 0.2, false});
            // The riser lasts exactly the 16 steps of the bar, so it peaks where the next phrase's
            // crash falls.
            mix.Place(Riser(Seconds(16), 40 + bar), At(bar, 0), {layer == kIntense ? 0.22 : 0.12, 0, 0, 0.3, false});
        }
        if (bar % 8 == 0) mix.Place(crash, At(bar, 0), {layer == kIntense ? 0.28 : 0.18, -0.3, 0, 0.3, false});
    }
}

}  // namespace

std::vector<float> RenderLayer(Layer layer) {
    Mix mix(kLoop);
    AddPads(mix, layer);
    AddBass(mix, layer);
    AddArpeggio(mix, layer);
    AddMelody(mix, layer);
    AddDrums(mix, layer);
    const double drive[3] = {1.0, 1.3, 1.7};
    // Comes last because the delay and reverb need the finished buses. Master levels the loudness
    // afterwards, so the drive changes a layer's density and not its volume.
    return Master(mix, drive[layer]);
}

}  // namespace synth

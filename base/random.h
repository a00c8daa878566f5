// The game's one random sequence: the C library's unseeded rand() sequence,
// drawn from a generator of our own so that nothing else in the process (a
// library, another thread) can take numbers from it, and so that its state can
// be kept with a replay and put back.
#pragma once

#include <cstdint>

// The additive feedback generator rand() uses, at the state seed 1 leaves.
struct sRandomState {
    static constexpr int kWords = 31;
    std::uint32_t words[kWords];
    std::uint8_t front;  // index of the word added to (the "front" pointer)
    std::uint8_t rear;
    bool seeded;  // false: the state seed 1 gives is set up on the first draw
};

// 0 to 2147483647, the next number of the sequence.
int GameRand();
// 0 to 0.999 in thousandths: the next number of the sequence % 1000.
float RandomFraction();

// The state as it is now (seeded first, if no number was drawn yet).
sRandomState SaveRandomState();
// Puts a saved state back; false (and nothing changed) when it is not one the
// generator can be in (an index out of range).
bool RestoreRandomState(const sRandomState& state);
// Back to the start of the sequence.
void ResetRandom();
// The sequence srand(seed) would start, for tests that compare the two.
void SeedRandom(unsigned seed);

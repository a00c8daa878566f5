#include "base/random.h"

namespace {

// Constant-initialised: objects built before main draw from it safely.
sRandomState gRandom = {};

void Seed(unsigned seed) {
    sRandomState& s = gRandom;
    // As the C library's srand: a Lehmer sequence fills the table, then 310 draws are dropped.
    if (seed == 0) seed = 1;
    auto word = static_cast<std::int32_t>(seed);
    s.words[0] = seed;
    for (int i = 1; i < sRandomState::kWords; ++i) {
        const std::int64_t hi = word / 127773;
        const std::int64_t lo = word % 127773;
        word = static_cast<std::int32_t>(16807 * lo - 2836 * hi);
        if (word < 0) word += 2147483647;
        s.words[i] = static_cast<std::uint32_t>(word);
    }
    s.front = 3;
    s.rear = 0;
    s.seeded = true;
    for (int i = 0; i < 310; ++i) GameRand();
}

}  // namespace

int GameRand() {
    sRandomState& s = gRandom;
    if (!s.seeded) Seed(1);
    s.words[s.front] += s.words[s.rear];
    const std::uint32_t result = s.words[s.front] >> 1;
    if (++s.front >= sRandomState::kWords) s.front = 0;
    if (++s.rear >= sRandomState::kWords) s.rear = 0;
    return static_cast<int>(result);
}

sRandomState SaveRandomState() {
    if (!gRandom.seeded) Seed(1);
    return gRandom;
}

bool RestoreRandomState(const sRandomState& state) {
    if (state.front >= sRandomState::kWords || state.rear >= sRandomState::kWords) return false;
    // The two indices always stay three apart.
    if ((state.rear + 3) % sRandomState::kWords != state.front) return false;
    gRandom = state;
    gRandom.seeded = true;
    return true;
}

void ResetRandom() { gRandom = sRandomState{}; }

void SeedRandom(unsigned seed) { Seed(seed); }

float RandomFraction() { return static_cast<float>(GameRand() % 1000 / 1000.0); }

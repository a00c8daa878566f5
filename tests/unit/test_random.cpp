// The game's random sequence, which replays and the board's checks rely on.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/random.h"
#include "render/draw.h"

namespace {

TEST(GameRandom, IsTheUnseededCLibrarySequenceAndComesBackFromASavedState) {
    ResetRandom();
    std::srand(1);  // the state an unseeded rand() starts from
    // Both generators advance together, so the first wrong draw ends the test; later ones would
    // tell nothing more.
    for (int i = 0; i < 20000; ++i) ASSERT_EQ(GameRand(), std::rand()) << "draw " << i;

    // Saved 20000 draws in, so restoring has to bring back the position as well as the words.
    const sRandomState saved = SaveRandomState();
    int first[50];
    for (int& v : first) v = GameRand();
    ASSERT_TRUE(RestoreRandomState(saved));
    for (int v : first) EXPECT_EQ(GameRand(), v);

    // Any seed, as srand gives it.
    for (unsigned seed : {0u, 2u, 12345u, 2147483647u, 2147483648u, 4294967295u}) {
        SeedRandom(seed);
        std::srand(seed);
        for (int i = 0; i < 100; ++i) ASSERT_EQ(GameRand(), std::rand()) << "seed " << seed << " draw " << i;
    }

    sRandomState bad = saved;
    bad.front = 31;
    EXPECT_FALSE(RestoreRandomState(bad));
    bad = saved;
    // Within the 31 words but at the wrong distance: with front at 5 this gives rear 6, where
    // three behind would be 2.
    bad.rear = static_cast<std::uint8_t>((bad.front + 1) % 31);
    EXPECT_FALSE(RestoreRandomState(bad));
}

TEST(RandomFraction, ThousandthsFromRand) {
    // The expected values are drawn first, then the game's generator starts from the same seed. A
    // remainder of 345 must give 0.345.
    std::srand(12345);
    int expected[200];
    for (int& e : expected) e = std::rand() % 1000;
    SeedRandom(12345);
    for (int e : expected) EXPECT_FLOAT_EQ(RandomFraction(), static_cast<float>(e / 1000.0));
    for (int i = 0; i < 5000; ++i) {
        float f = RandomFraction();
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 0.999f);
    }
}

}  // namespace

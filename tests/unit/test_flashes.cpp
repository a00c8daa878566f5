// The flash counter on sequences made to flash or not: how many flashes a
// second it finds, what area and what changes it takes for one.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tools/autoplay/flashes.h"

namespace {

constexpr int kWidth = 40, kHeight = 30;

// A picture of grey level `ground` with the first `share` of its rows at `level`.
std::vector<std::uint8_t> Picture(int ground, int level, double share) {
    std::vector<std::uint8_t> rgb(kWidth * kHeight * 3, static_cast<std::uint8_t>(ground));
    const int rows = static_cast<int>(kHeight * share + 0.5);
    std::fill(rgb.begin(), rgb.begin() + rows * kWidth * 3, static_cast<std::uint8_t>(level));
    return rgb;
}

// Frames every 16 ms for ms, the region lit in the first half of each period
// (ms long) and dark in the second; the most flashes in a second found.
int Flashing(int ground, int level, double share, int periodMs, int ms, bool absolute = false) {
    cFlashCounter counter(kWidth, kHeight, absolute);
    const auto lit = Picture(ground, level, share), dark = Picture(ground, ground, share);
    for (int t = 0; t <= ms; t += 16) counter.Feed(t % periodMs < periodMs / 2 ? lit.data() : dark.data(), t);
    return counter.Most();
}

TEST(Flashes, AWholePictureBlinkingIsCountedAtItsRate) {
    // Black to white and back ten times a second: ten flashes in each second.
    EXPECT_GE(Flashing(0, 255, 1.0, 100, 3000), 9);
    EXPECT_LE(Flashing(0, 255, 1.0, 100, 3000), 10);
    EXPECT_EQ(Flashing(0, 255, 1.0, 500, 3000), 2);
    EXPECT_GE(Flashing(0, 255, 1.0, 100, 3000, true), 9);
}

TEST(Flashes, AQuarterOfThePictureIsEnoughAndLessIsNot) {
    EXPECT_GE(Flashing(10, 200, 0.27, 100, 2000), 9);
    EXPECT_EQ(Flashing(10, 200, 0.2, 100, 2000), 0);
}

TEST(Flashes, OnlyChangesOfATenthWithTheDarkerSideBelowPointEightCount) {
    const struct {
        int ground, level;
        bool flashes, absolute;
    } cases[] = {
        {40, 60, true, false},     // dark greys: 0.02 to 0.045, far more than a tenth of the brighter
        {40, 60, false, true},     // but not a tenth of white
        {150, 156, false, false},  // 0.305 to 0.33: less than a tenth of the brighter
        {235, 255, false, false},  // 0.83 to 1: the darker side is too light
        {0, 160, true, true},
        {0, 0, false, false},  // black that stays black changes by nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ground << " to " << c.level << (c.absolute ? " by white" : ""));
        EXPECT_EQ(Flashing(c.ground, c.level, 1.0, 100, 2000, c.absolute) > 0, c.flashes);
    }
}

TEST(Flashes, AFadeThatTurnsOnceASecondIsOneFlashASecond) {
    cFlashCounter counter(kWidth, kHeight);
    for (int t = 0; t <= 4000; t += 16) {
        const int phase = t % 1000, level = phase < 500 ? phase / 2 : (1000 - phase) / 2;
        counter.Feed(Picture(level, level, 1.0).data(), t);
    }
    EXPECT_EQ(counter.Most(), 1);
    EXPECT_EQ(counter.Frames(), 251);
}

}  // namespace

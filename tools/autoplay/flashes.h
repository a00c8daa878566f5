// Counts general flashes in a sequence of frames, in the usual sense: a flash
// is a pair of opposite changes of relative luminance, each of at least a
// tenth of the brighter side (or, by the absolute rule, of a tenth of full
// white), where the darker side is below 0.8, over at least a quarter of the
// picture. Each pixel's changes are followed on their own; a second holds as
// many flashes as the most pairs that a quarter of the pixels made in it.
#pragma once

#include <cstdint>
#include <vector>

class cFlashCounter {
public:
    // absolute: a change must reach 0.1 of full white, not of the brighter side.
    cFlashCounter(int width, int height, bool absolute = false);
    // One frame of 8-bit sRGB pixels (three bytes each, any row order) shown
    // at ms of the game's clock; frames come in order of their time.
    void Feed(const std::uint8_t* rgb, std::int64_t ms);
    // The most flashes in any second so far, and where that second ended.
    int Most() const { return most_; }
    std::int64_t MostAtMs() const { return mostAt_; }
    long Frames() const { return frames_; }

private:
    static constexpr int kKept = 32;  // changes kept for each pixel: up to 16 flashes a second
    struct sPixel {
        float low = 0, high = 0;
        std::int8_t direction = 0;  // of the last change: +1 up, -1 down, 0 none yet
        std::uint8_t next = 0, count = 0;
        std::int64_t at[kKept];
    };
    bool Changed(float brighter, float darker) const;
    int pixels_;
    bool absolute_;
    std::vector<sPixel> state_;
    std::vector<int> histogram_;  // pixels by their changes in the last second
    int most_ = 0;
    std::int64_t mostAt_ = 0;
    long frames_ = 0;
};

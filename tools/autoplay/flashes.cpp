/*
 * Converts each frame to linear luminance, follows every pixel's swings between bright and dark,
 * and finds how many opposite pairs a quarter of the picture shared within one second. The
 * per-pixel state carries over between calls, so frames must come in time order. The histogram is
 * rebuilt for each frame.
 */
#include "tools/autoplay/flashes.h"

#include <algorithm>
#include <cmath>

namespace {

// 8-bit sRGB to linear light.
struct sLinear {
    float value[256];
    sLinear() {
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            value[i] = static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
    }
};
const sLinear kLinear;

float Luminance(const std::uint8_t* p) {
    return 0.2126f * kLinear.value[p[0]] + 0.7152f * kLinear.value[p[1]] + 0.0722f * kLinear.value[p[2]];
}

}  // namespace

cFlashCounter::cFlashCounter(int width, int height, bool absolute)
    : pixels_(width * height), absolute_(absolute), state_(static_cast<std::size_t>(pixels_)), histogram_(kKept + 1) {}

// A rise from 0.26 to 0.30 passes the relative rule (0.04 against 0.03) but not the absolute one.
bool cFlashCounter::Changed(float brighter, float darker) const {
    if (darker >= 0.8f || brighter <= darker) return false;
    return brighter - darker >= (absolute_ ? 0.1f : 0.1f * brighter);
}

void cFlashCounter::Feed(const std::uint8_t* rgb, std::int64_t ms) {
    std::fill(histogram_.begin(), histogram_.end(), 0);
    for (int i = 0; i < pixels_; ++i) {
        sPixel& p = state_[static_cast<std::size_t>(i)];
        const float l = Luminance(rgb + 3 * i);
        bool change = false;
        if (frames_ == 0) {
            p.low = p.high = l;
        } else if (p.direction >= 0 && Changed(p.high, l)) {
            // Down from the highest since the last change.
            p.direction = -1;
            // The new extreme starts here; the stale high is pulled down to it on the next
            // unchanged frame.
            p.low = l;
            change = true;
        } else if (p.direction <= 0 && Changed(l, p.low)) {
            p.direction = 1;
            p.high = l;
            change = true;
        } else {
            p.high = std::max(p.high, l);
            p.low = std::min(p.low, l);
            // Only the side it is moving away from matters once it has changed.
            if (p.direction > 0) p.low = p.high;
            if (p.direction < 0) p.high = p.low;
        }
        if (change) {
            // A ring: once full, the newest change overwrites the oldest.
            p.at[p.next] = ms;
            p.next = static_cast<std::uint8_t>((p.next + 1) % kKept);
            if (p.count < kKept) ++p.count;
        }
        // Its changes within the second that ends now.
        int recent = 0;
        // Strictly later, so at 1500 ms a change at 500 no longer counts but one at 501 does.
        for (int k = 0; k < p.count; ++k) recent += p.at[k] > ms - 1000;
        ++histogram_[static_cast<std::size_t>(recent)];
    }
    ++frames_;
    // The most pairs that a quarter of the picture made in this second.
    int atLeast = 0;
    // Summing from the top makes atLeast the pixels with this many changes or more; five changes
    // give two flashes.
    for (int changes = kKept; changes >= 2; --changes) {
        atLeast += histogram_[static_cast<std::size_t>(changes)];
        if (4 * atLeast >= pixels_) {
            const int flashes = changes / 2;
            if (flashes > most_) {
                most_ = flashes;
                mostAt_ = ms;
            }
            break;
        }
    }
}

// The other end of tests/support/frame_gaps.c: the frames the game showed,
// as it timed them itself.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fifo_lines.h"
#include "tests/support/files.h"

// The frames the game showed between two reports.
struct sFrameGaps {
    long frames = 0;
    double meanMs = 0, longestMs = 0;
    // The sum of the gaps, each counted at most as the clip given to FrameGaps.
    double clippedMs = 0;
    // Those of a later report added to these.
    sFrameGaps& operator+=(const sFrameGaps& later) {
        const long all = frames + later.frames;
        if (all > 0) meanMs = (meanMs * frames + later.meanMs * later.frames) / all;
        frames = all;
        longestMs = longestMs > later.longestMs ? longestMs : later.longestMs;
        clippedMs += later.clippedMs;
        return *this;
    }
};

class FrameGaps {
public:
    // Gaps longer than clipMs count as clipMs in clippedMs (0: not clipped).
    explicit FrameGaps(const std::string& dir, long clipMs = 0)
        : lines_(dir, "frame_gaps"), report_(dir + "/frame_gaps.report"), clipMs_(clipMs) {}
    std::vector<std::string> Env() const {
        return {"LD_PRELOAD=" GLOWCHAIN_FRAME_GAPS, "FRAME_GAPS_FIFO=" + lines_.fifo(),
                "FRAME_GAPS_DONE=" + lines_.done(), "FRAME_GAPS_REPORT=" + report_,
                "FRAME_GAPS_CLIP_US=" + std::to_string(clipMs_ * 1000)};
    }
    // Those since the last call, and a new count from now.
    sFrameGaps Take() {
        lines_.Send("report");
        return Read();
    }
    // Those from now on, taken a second at a time until there are at least n
    // frames (a loaded machine gives the game few a second), for at most a minute.
    sFrameGaps AtLeast(long n) {
        sFrameGaps gaps;
        for (int i = 0; i < 60 && gaps.frames < n; ++i) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            gaps += Take();
        }
        return gaps;
    }
    // Those since the last call up to the game's exit: its report at the end.
    sFrameGaps AtExit() { return Read(); }

private:
    sFrameGaps Read() const {
        sFrameGaps gaps;
        long long mean = 0, longest = 0, clipped = 0;
        const std::string text = ReadWholeFile(report_);
        EXPECT_EQ(std::sscanf(text.c_str(), "frames %ld mean_us %lld longest_us %lld clipped_us %lld", &gaps.frames,
                              &mean, &longest, &clipped),
                  4)
            << text;
        gaps.meanMs = mean / 1000.0;
        gaps.longestMs = longest / 1000.0;
        gaps.clippedMs = clipped / 1000.0;
        return gaps;
    }
    FifoLines lines_;
    std::string report_;
    long clipMs_;
};

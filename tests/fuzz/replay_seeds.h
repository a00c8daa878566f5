// Small, well-formed replays for the replay fuzzer to start from.
#pragma once

#include <string>
#include <vector>

#include "saves/replay_file.h"

inline std::vector<std::string> ReplaySeeds() {
    std::vector<std::string> seeds;
    // Only the 400-frame seed reaches aiming by pad (after frame 200), the pause (from 301) and
    // the checks; 40 frames already vary button, keys and pointer.
    for (int length : {1, 40, 400}) {
        sReplay r;
        r.gameVersion = "1.0.0";
        r.contentDigest = 77;
        r.startElapsedMs = 1234;
        ResetRandom();
        r.startRandom = SaveRandomState();
        r.startEffects.assign(8, 0.5f);
        cReplayFrameWriter writer;
        // Declared outside the loop, so a field not set in a frame keeps its last value: pointerX
        // is 0.03 for frames 3, 4 and 5.
        sReplayFrame f;
        for (int i = 0; i < length; ++i) {
            f.delta = 16 + i % 2;
            // The first frame clicks; a pause begins with a frame of its step, then holds.
            f.button = i == 0 || (i / 10) % 2 == 1;
            f.paused = i > 300 && i < 350;
            // Frame 301 is paused but keeps its delta of 17; 302 to 349 get 0.
            if (i > 301 && i < 350) f.delta = 0;
            f.keys = static_cast<std::uint8_t>((i / 7) % 64);
            if (i % 3 == 0) f.pointerX = static_cast<float>(i % 100) / 100.0f;
            f.pointerY = 0.5f;
            f.padChain = (i / 25) % 3 == 1;
            f.padMoveX = static_cast<float>(i % 11) / 10.0f;
            f.aimByPad = i > 200;
            if (f.aimByPad) f.padAimSpeedY = static_cast<float>(i % 5) * 100.0f;
            writer.Add(f);
            // Falls on frames 59, 119 and so on to 359: six checks in the longest seed, none in
            // the others.
            if (i % 60 == 59) r.checks.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint64_t>(i) * 31});
        }
        r.frames = writer.Bytes();
        r.frameCount = writer.Count();
        seeds.push_back(EncodeReplay(r));
    }
    return seeds;
}

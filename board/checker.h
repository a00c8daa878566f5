// Runs the game's own check of a replay in a child process under limits.
#pragma once

#include <string>
#include <vector>

#include "board/verdict.h"

struct sCheckerConfig {
    std::string binary;   // the game
    std::string gameDir;  // its level list and definition files: the check's working folder
    // Files or folders the check may also read and run (a wrapper's own files,
    // the game it runs); the rest of what it may read: board/confine.h.
    std::vector<std::string> alsoReads;
    // The costliest replay the decoder accepts (a whole game of 1 ms frames and
    // paused frames up to the limit) checks in 1.3 to 2.1 s of CPU
    // (bench/replay_check_bench): five times that, and twice it on the wall.
    int cpuSeconds = 10;
    int wallSeconds = 20;
    long memoryBytes = 1024L << 20;
    std::string tempRoot = "/tmp";
};

// What happened to one check, with the figures for the board's benchmark.
struct sCheckRun {
    // False when the check could not be started here (no folder, descriptors,
    // memory or process): no verdict on the run, which is to be tried again.
    bool started = true;
    sCheckOutcome outcome;  // when started
    double cpuSeconds = 0;  // the child's user and system time
};

sCheckRun CheckReplay(const sCheckerConfig& config, const std::string& replay);

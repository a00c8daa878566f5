// Runs the game's own check of a replay in a child process under limits.
#pragma once

#include <string>

#include "board/request.h"

struct sCheckerConfig {
    std::string binary;   // the game
    std::string gameDir;  // its level list and definition files: the check's working folder
    int cpuSeconds = 20;
    int wallSeconds = 40;
    long memoryBytes = 1024L << 20;
    std::string tempRoot = "/tmp";
};

// What happened to one check, with the figures for the board's benchmark.
struct sCheckRun {
    sCheckOutcome outcome;
    double cpuSeconds = 0;  // the child's user and system time
};

sCheckRun CheckReplay(const sCheckerConfig& config, const std::string& replay);

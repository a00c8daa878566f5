// The board: its HTTP side and its checking workers.
#pragma once

#include <string>

#include "board/checker.h"

struct sBoardConfig {
    std::string host = "127.0.0.1";
    int port = 8090;
    std::string database = "sqlite:board.db";
    sCheckerConfig checker;
    int workers = 1;
    bool workerOnly = false;
    std::string webDir;
    int leaseSeconds = 0;  // 0: the check's wall time and a margin
    int runsPerMinute = 30;  // from one key or one address
};

// Runs until SIGTERM or SIGINT; the process's exit status.
int RunBoard(const sBoardConfig& config);

// The board: its HTTP side and its checking workers.
#pragma once

#include <string>
#include <vector>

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
    // Only connections from these may name the client in X-Forwarded-For.
    std::vector<std::string> trustedProxies;
    int maxConnections = 4000;        // open at once, in all
    int connectionsPerAddress = 64;   // open at once from one address (an IPv6 /64)
    int httpThreads = 4;              // each keeps a store connection
    bool rankedLiveOnly = false;      // rank only runs sent live (board/daily.h)
};

// Runs until SIGTERM or SIGINT; the process's exit status.
int RunBoard(const sBoardConfig& config);

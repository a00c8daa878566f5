// Counts runs sent per key and per address in one-minute windows.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "board/client_address.h"

class cRateLimit {
public:
    // 0 when allowed (and counted), else the seconds until the window ends.
    int Take(const std::string& who, int perMinute);

private:
    struct sWindow {
        std::int64_t start = 0;
        int count = 0;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, sWindow> windows_;
};
extern cRateLimit gRate;

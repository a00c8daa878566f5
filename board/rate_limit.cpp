/*
 * Limits each sender to perMinute calls per window, with one mutex-guarded map shared by all
 * callers.
 */
#include "board/rate_limit.h"

#include <algorithm>
#include <iterator>

#include "board/context.h"

cRateLimit gRate;

int cRateLimit::Take(const std::string& who, int perMinute) {
    const std::int64_t now = Now();
    std::lock_guard<std::mutex> lock(mutex_);
    if (windows_.size() > 100000) {
        for (auto it = windows_.begin(); it != windows_.end();)
            it = it->second.start + 60 <= now ? windows_.erase(it) : std::next(it);
    }
    // A new entry has start 0, so the next test opens its window at now.
    sWindow& w = windows_[who];
    if (w.start + 60 <= now) {
        w.start = now;
        w.count = 0;
    }
    if (w.count >= perMinute) return static_cast<int>(std::max<std::int64_t>(1, w.start + 60 - now));
    ++w.count;
    return 0;
}

#include "board/workers.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "board/checker.h"
#include "board/context.h"
#include "board/lease.h"
#include "board/log.h"
#include "board/metrics.h"
#include "board/queue.h"

// Read at the top of each round, so a check already running is finished and stored first. Set it
// before calling WakeAllWorkers, or the woken workers go round again.
std::atomic<bool> gStopping{false};

namespace {
// Guards no data; the condition variable needs a mutex to wait. A signal sent while nobody waits
// is lost, which costs an idle worker at most its 500 ms sleep.
std::mutex gWakeMutex;
std::condition_variable gWake;  // a run came in, or the board is stopping
}  // namespace

void WakeWorker() { gWake.notify_one(); }
void WakeAllWorkers() { gWake.notify_all(); }

namespace {

// Only the game's own verdict refuses a run: one whose check could not start
// (no descriptors, memory or process) waits, longer each time in a row, up to
// kMaxBackOffSeconds.
const int kMaxBackOffSeconds = 300;
void PostponeRun(int index, const sClaim& claim, int& backOff) {
    // Failures in a row give 1, 2, 4 and so on to 256, then 300, since 2 * 256 is over the limit.
    backOff = backOff == 0 ? 1 : std::min(2 * backOff, kMaxBackOffSeconds);
    LogEvent("check_not_started", {{"worker", std::to_string(index)}, {"run", claim.id},
                                   {"retry_seconds", std::to_string(backOff)}});
    MetricsRunChecked(eCheckVerdict::kRetried, 0);
    try {
        ThreadStore()->Postpone(claim, backOff);
    } catch (const std::exception& e) {
        // Its lease runs out instead.
        LogEvent("store_error", {{"worker", std::to_string(index)}, {"error", e.what()}});
        MetricsStoreError();
        DropThreadStore();
    }
    // The worker rests as long as the run does, since another check would likely fail to start for
    // the same reason. A wake-up can end the rest early; backOff still keeps its value for the
    // next failure.
    std::unique_lock<std::mutex> lock(gWakeMutex);
    gWake.wait_for(lock, std::chrono::seconds(backOff));
}

// A refused run's replay goes a day after its verdict: at start and every ten minutes.
void PurgeRefusedReplays(std::int64_t& last) {
    const std::int64_t now = Now();
    if (last != 0 && now - last < 600) return;
    last = now;
    try {
        const long dropped = ThreadStore()->DropRefusedReplays(now - kRefusedReplayKeptSeconds);
        if (dropped > 0) LogEvent("dropped_refused_replays", {{"count", std::to_string(dropped)}});
        // A start is of no use once its window and its day are long past.
        const long starts = ThreadStore()->DropOldStarts(now - 2 * 86400);
        if (starts > 0) LogEvent("dropped_old_starts", {{"count", std::to_string(starts)}});
    } catch (const std::exception& e) {
        LogEvent("store_error", {{"error", e.what()}});
        MetricsStoreError();
        DropThreadStore();
    }
}

}  // namespace

void Worker(int index) {
    const sBoardConfig& config = *gConfig;
    const int lease = config.leaseSeconds > 0 ? config.leaseSeconds : config.checker.wallSeconds + 10;
    int backOff = 0;
    std::int64_t purged = 0;
    while (!gStopping) {
        if (index == 0) PurgeRefusedReplays(purged);
        sClaim claim;
        bool claimed = false;
        try {
            const std::int64_t now = Now();
            claimed = ThreadStore()->Claim(now, now + lease, claim);
        } catch (const std::exception& e) {
            LogEvent("store_error", {{"worker", std::to_string(index)}, {"error", e.what()}});
            MetricsStoreError();
            DropThreadStore();
        }
        if (!claimed) {
            std::unique_lock<std::mutex> lock(gWakeMutex);
            gWake.wait_for(lock, std::chrono::milliseconds(500));
            continue;
        }
        LogEvent("check_started", {{"worker", std::to_string(index)}, {"run", claim.id}});
        const auto started = std::chrono::steady_clock::now();
        const sCheckRun check = CheckReplay(config.checker, claim.replay);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const sCheckOutcome& o = check.outcome;
        if (!check.started) {
            PostponeRun(index, claim, backOff);
            continue;
        }
        backOff = 0;
        try {
            const sFinishedRun done = ThreadStore()->FinishRun(claim, o, Now());
            const sCheckOutcome& v = done.verdict;
            if (!done.late)
                MetricsRunChecked(v.listed ? eCheckVerdict::kListed : eCheckVerdict::kRefused, check.cpuSeconds);
            // A late result: another worker holds the run now; this one's is dropped.
            LogEvent("checked", {{"worker", std::to_string(index)}, {"run", claim.id},
                                 {"verdict", done.late ? "late" : v.listed ? "listed" : "refused"},
                                 {"total", std::to_string(o.total)},
                                 {"refusal", done.late || v.listed ? "" : RefusalToken(v.refusal)},
                                 {"reason", done.late || v.listed ? "" : RefusalWords(v.refusal, v.detail)},
                                 {"seconds", LogSeconds(wall)}, {"cpu_seconds", LogSeconds(check.cpuSeconds)}});
        } catch (const std::exception& e) {
            // The lease runs out and the run is checked again.
            MetricsRunChecked(eCheckVerdict::kRetried, check.cpuSeconds);
            MetricsStoreError();
            LogEvent("checked", {{"worker", std::to_string(index)}, {"run", claim.id}, {"verdict", "retried"},
                                 {"seconds", LogSeconds(wall)}, {"error", e.what()}});
            DropThreadStore();
        }
    }
}

#include "board/workers.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "board/checker.h"
#include "board/context.h"
#include "board/log.h"
#include "board/metrics.h"

std::atomic<bool> gStopping{false};

namespace {
std::mutex gWakeMutex;
std::condition_variable gWake;  // a run came in, or the board is stopping
}  // namespace

void WakeWorker() { gWake.notify_one(); }
void WakeAllWorkers() { gWake.notify_all(); }

void Worker(int index) {
    const sBoardConfig& config = *gConfig;
    const int lease = config.leaseSeconds > 0 ? config.leaseSeconds : config.checker.wallSeconds + 10;
    while (!gStopping) {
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
        try {
            ThreadStore()->Finish(claim.id, o.listed, o.reason, o.total, o.cleared, o.level, Now());
            MetricsRunChecked(o.listed ? eCheckVerdict::kListed : eCheckVerdict::kRefused, check.cpuSeconds);
            LogEvent("checked", {{"worker", std::to_string(index)}, {"run", claim.id},
                                 {"verdict", o.listed ? "listed" : "refused"}, {"total", std::to_string(o.total)},
                                 {"reason", o.reason}, {"seconds", LogSeconds(wall)},
                                 {"cpu_seconds", LogSeconds(check.cpuSeconds)}});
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

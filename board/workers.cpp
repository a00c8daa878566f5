#include "board/workers.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "board/checker.h"
#include "board/context.h"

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
            Log("worker " + std::to_string(index) + ": " + e.what());
            DropThreadStore();
        }
        if (!claimed) {
            std::unique_lock<std::mutex> lock(gWakeMutex);
            gWake.wait_for(lock, std::chrono::milliseconds(500));
            continue;
        }
        Log("worker " + std::to_string(index) + ": checking run " + claim.id);
        const sCheckRun check = CheckReplay(config.checker, claim.replay);
        const sCheckOutcome& o = check.outcome;
        try {
            ThreadStore()->Finish(claim.id, o.listed, o.reason, o.total, o.cleared, o.level, Now());
            Log("worker " + std::to_string(index) + ": run " + claim.id + (o.listed ? " listed, total " + std::to_string(o.total) : " refused: " + o.reason) +
                " (" + std::to_string(check.cpuSeconds) + " s of CPU)");
        } catch (const std::exception& e) {
            // The lease runs out and the run is checked again.
            Log("worker " + std::to_string(index) + ": " + e.what());
            DropThreadStore();
        }
    }
}

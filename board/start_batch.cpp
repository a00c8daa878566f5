/*
 * Gathers starts asked for at about the same time into one store transaction. Callers put theirs
 * on a queue under a mutex and return; a single detached thread, made by the first call, swaps the
 * queue out, gives the starts in order of arrival and then calls each done.
 */
#include "board/start_batch.h"

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "board/context.h"

namespace {

struct sWaiting {
    std::string keyHash;
    bool daily = false;
    std::int64_t now = 0;
    tStartDone done;
    sStartGiven given;
};

// Never destroyed: the batcher, waiting on it, lives until the process ends.
struct sBatches {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<sWaiting> queue;
    bool running = false;
};
sBatches& gBatches = *new sBatches;

// One thread, living with the process: each round takes every start waiting,
// commits them together and only then answers each.
void Batcher() {
    std::vector<sWaiting> batch;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(gBatches.mutex);
            gBatches.changed.wait(lock, [] { return !gBatches.queue.empty(); });
            // The lock is held just for the swap, so callers can queue during the commit.
            batch.swap(gBatches.queue);
        }
        std::string error;
        try {
            cStore* store = ThreadStore();
            store->Batch([&] {
                for (sWaiting& w : batch) w.given = store->GiveStart(w.keyHash, w.daily, w.now);
            });
        } catch (const std::exception& e) {
            error = e.what();
            DropThreadStore();
        }
        // One throw fails the whole batch: if the third of three starts throws, the first two have
        // given filled in but get an empty one and the error too. An exception from done would end
        // the process, as nothing here catches it.
        for (sWaiting& w : batch) w.done(error.empty() ? w.given : sStartGiven(), error);
        batch.clear();
    }
}

}  // namespace

void GiveStartLater(const std::string& keyHash, bool daily, std::int64_t now, tStartDone done) {
    sWaiting waiting;
    waiting.keyHash = keyHash;
    waiting.daily = daily;
    waiting.now = now;
    waiting.done = std::move(done);
    std::lock_guard<std::mutex> lock(gBatches.mutex);
    if (!gBatches.running) {
        std::thread(Batcher).detach();
        // Set after the thread is made: should that throw, the next call tries again.
        gBatches.running = true;
    }
    gBatches.queue.push_back(std::move(waiting));
    gBatches.changed.notify_all();
}

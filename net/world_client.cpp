/*
 * Reads world pages and replays on one worker thread. AskWorldPage leaves an ask in gClient and
 * wakes Loop, which has Read do the GETs and then stores the page for TakeWorldPage. The mutex
 * guards the handover but is free during the network work, so neither call waits for a transfer.
 */
#include "net/world_client.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "net/board_client.h"
#include "net/world_read.h"

namespace {

struct sClient {
    std::mutex mutex;
    std::condition_variable wake;
    // Never destroyed: a process that ends without StopWorldClient is not
    // stopped by a joinable thread's destructor.
    std::thread* thread = nullptr;
    bool asked = false;
    sWorldAsk ask;
    bool done = false;
    sWorldPage page;
    std::atomic<bool> stop{false};
};
sClient gClient;

// The page's GETs one after the other; any failure ends the read with why.
sWorldPage Read(const sWorldAsk& ask) {
    sWorldRead read;
    BeginWorldRead(read, ask);
    std::string path;
    std::size_t limit = 0;
    while (NextWorldPath(read, path, limit)) {
        sBoardTransfer t;
        std::vector<std::string> headers;
        // The key goes out only when a replay is asked for; reads of the lists carry no key.
        if (!ask.replayId.empty() && !ask.key.empty()) headers.push_back("X-Glowchain-Key: " + ask.key);
        const bool ok = BoardTransfer(WorldUrl(ask.board, path), headers, nullptr, limit, gClient.stop, t);
        // A failed transfer becomes status 0, which marks the read done, so NextWorldPath then
        // ends the loop.
        TakeWorldReply(read, ok ? t.status : 0, std::move(t.body), t.why);
    }
    // The move is spelled out because a member of a local is not moved by itself on return, and a
    // replay can be large.
    return std::move(read.page);
}

void Loop() {
    for (;;) {
        sWorldAsk ask;
        {
            std::unique_lock<std::mutex> lock(gClient.mutex);
            gClient.wake.wait(lock, [] { return gClient.asked || gClient.stop; });
            if (gClient.stop) return;
            ask = gClient.ask;
            gClient.asked = false;
        }
        sWorldPage page = Read(ask);
        std::lock_guard<std::mutex> lock(gClient.mutex);
        // Checked under the lock, so a read cut short by the stop is not stored as a page.
        if (gClient.stop) return;
        gClient.page = std::move(page);
        gClient.done = true;
    }
}

}  // namespace

void AskWorldPage(const sWorldAsk& ask) {
    std::lock_guard<std::mutex> lock(gClient.mutex);
    gClient.ask = ask;
    // done stays as it is: a page finished earlier can still be taken, and its own ask tells which
    // request it answers.
    gClient.asked = true;
    if (gClient.thread == nullptr) {
        gClient.stop = false;
        gClient.thread = new std::thread(Loop);
    }
    gClient.wake.notify_one();
}

bool TakeWorldPage(sWorldPage& page) {
    std::lock_guard<std::mutex> lock(gClient.mutex);
    if (!gClient.done) return false;
    page = std::move(gClient.page);
    gClient.done = false;
    return true;
}

void StopWorldClient() {
    {
        std::lock_guard<std::mutex> lock(gClient.mutex);
        // Set under the mutex, so it cannot slip in between Loop's test and its sleep and have the
        // wake missed.
        gClient.stop = true;
    }
    gClient.wake.notify_all();
    if (gClient.thread == nullptr) return;
    // The mutex must be free here, as Loop takes it on its way out.
    gClient.thread->join();
    delete gClient.thread;
    gClient.thread = nullptr;
}

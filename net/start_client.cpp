/*
 * Runs one worker thread that sends start requests, with a single slot each way in gClient.
 * AskStart fills the ask slot and wakes Loop, which does the transfer with the mutex free and puts
 * the answer in the other slot for TakeStart. StopStartClient ends the thread, and a later
 * AskStart makes a new one.
 */
#include "net/start_client.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "names/name_rule.h"
#include "net/board_client.h"

namespace {

struct sClient {
    std::mutex mutex;
    std::condition_variable wake;
    std::thread* thread = nullptr;  // never destroyed, as the world client's
    bool asked = false;
    sStartAsk ask;
    std::string key;
    bool done = false;
    sStartAnswer answer;
    // Atomic because BoardTransfer is handed it while the mutex is not held.
    std::atomic<bool> stop{false};
};
sClient gClient;

void Loop() {
    for (;;) {
        sStartAsk ask;
        std::string key;
        {
            std::unique_lock<std::mutex> lock(gClient.mutex);
            // The test of asked lets an ask made before the thread got here go through without a
            // wake.
            gClient.wake.wait(lock, [] { return gClient.asked || gClient.stop; });
            if (gClient.stop) return;
            ask = gClient.ask;
            key = gClient.key;
            // Cleared before the transfer, so an ask made meanwhile sets it again and is served on
            // the next turn.
            gClient.asked = false;
        }
        StartBoardClient();
        sBoardTransfer t;
        const std::string none;
        const bool ok = BoardTransfer(StartUrl(ask.board, ask.daily),
                                      {"Content-Type: application/octet-stream", "X-Glowchain-Name: " + NameHeaderValue(ask.name),
                                       "X-Glowchain-Key: " + key, "Expect:"},
                                      &none, 4096, gClient.stop, t);
        // A failed transfer is passed on as status 0, and the local ask says how to read the reply
        // even if gClient.ask has changed since.
        sStartAnswer answer = ReadStartAnswer(ask.daily, ok ? t.status : 0, t.body, t.why);
        std::lock_guard<std::mutex> lock(gClient.mutex);
        if (gClient.stop) return;
        gClient.answer = std::move(answer);
        gClient.done = true;
    }
}

}  // namespace

void AskStart(const sStartAsk& ask, const std::string& key) {
    std::lock_guard<std::mutex> lock(gClient.mutex);
    gClient.ask = ask;
    gClient.key = key;
    gClient.asked = true;
    // An answer not yet taken is dropped, being for an earlier ask.
    gClient.done = false;
    if (gClient.thread == nullptr) {
        // Must come before the thread is made: with stop still set from the last one, Loop would
        // return at once.
        gClient.stop = false;
        gClient.thread = new std::thread(Loop);
    }
    gClient.wake.notify_one();
}

bool TakeStart(sStartAnswer& answer) {
    std::lock_guard<std::mutex> lock(gClient.mutex);
    if (!gClient.done) return false;
    answer = std::move(gClient.answer);
    gClient.done = false;
    return true;
}

void StopStartClient() {
    std::thread* thread = nullptr;
    {
        std::lock_guard<std::mutex> lock(gClient.mutex);
        if (gClient.thread == nullptr) return;
        gClient.stop = true;
        gClient.wake.notify_all();
        thread = gClient.thread;
        gClient.thread = nullptr;
    }
    // Joined after the lock is let go, since Loop needs the mutex before it can see stop and
    // return.
    thread->join();
    delete thread;
}

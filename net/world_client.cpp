/*
 * Fetches a board's rows and runs, or one replay, on a worker thread and hands the result over
 * through a single slot. AskWorldPage stores the ask and wakes Loop, which copies it, lets Read
 * make the requests without the lock, and stores the page for TakeWorldPage. An ask or a page not
 * yet picked up is overwritten by the next one. StopWorldClient raises the stop flag, which Loop
 * and the transfers share, and joins the thread.
 */
#include "net/world_client.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "net/board_client.h"
#include "saves/board_identity.h"

namespace {

// The mutex guards the ask, the page and their two flags. The stop flag is atomic as well, because
// a transfer is handed it while the lock is not held.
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

std::string Escaped(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so a byte from 0x80 up gives table indexes of 0 to 15, not a negative one: 0xC3
    // becomes %C3, a space %20.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.') {
            out.push_back(static_cast<char>(c));
        } else {
            out += '%';
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

// GET of the board's path: true with the body of a 200; else why.
bool Get(const std::string& board, const std::string& path, std::string& body, std::string& why,
         std::size_t limit = kWorldReplyLimit) {
    std::string url = board;
    while (!url.empty() && url.back() == '/') url.pop_back();
    sBoardTransfer t;
    if (!BoardTransfer(url + path, {}, nullptr, limit, gClient.stop, t)) {
        why = t.why;
        return false;
    }
    if (t.status != 200) {
        why = "it answered " + std::to_string(t.status);
        return false;
    }
    body = std::move(t.body);
    return true;
}

sWorldPage Read(const sWorldAsk& ask) {
    sWorldPage page;
    page.ask = ask;
    const std::string period = WorldPeriodName(ask.period);
    std::string body;
    int unused = 0;
    if (!ask.replayId.empty()) {
        if (!IsWorldRunId(ask.replayId)) {
            page.reason = "not a run of the board";
        } else if (Get(ask.board, "/api/runs/" + ask.replayId + "/replay", page.replay, page.reason,
                       kBoardReplayLimit)) {
            page.reached = true;
        }
        return page;
    }
    if (!Get(ask.board, "/api/board?limit=" + std::to_string(kWorldTopRows) + "&period=" + period, body,
             page.reason))
        return page;
    if (!ReadWorldBoard(body, page.top, unused, kWorldTopRows)) {
        page.reason = "its answer is not a board";
        return page;
    }
    // Without a name the page is the top rows alone. A failure from here on leaves reached false,
    // though top is already filled.
    if (!ask.name.empty()) {
        if (!Get(ask.board, "/api/board?around=" + Escaped(ask.name) + "&period=" + period, body, page.reason))
            return page;
        if (!ReadWorldBoard(body, page.around, page.rank, 5)) {
            page.reason = "its answer is not a board";
            return page;
        }
        if (!Get(ask.board, "/api/runs?name=" + Escaped(ask.name), body, page.reason)) return page;
        if (!ReadWorldRuns(body, page.latest, kWorldLatestRuns)) {
            page.reason = "its answer is not a list of runs";
            return page;
        }
    }
    page.reached = true;
    page.reason.clear();
    return page;
}

void Loop() {
    for (;;) {
        sWorldAsk ask;
        {
            std::unique_lock<std::mutex> lock(gClient.mutex);
            // The flags are tested before sleeping, so an ask made while Read ran, whose notify
            // found nobody waiting, is served at once.
            gClient.wake.wait(lock, [] { return gClient.asked || gClient.stop; });
            if (gClient.stop) return;
            ask = gClient.ask;
            gClient.asked = false;
        }
        sWorldPage page = Read(ask);
        std::lock_guard<std::mutex> lock(gClient.mutex);
        if (gClient.stop) return;
        gClient.page = std::move(page);
        gClient.done = true;
    }
}

}  // namespace

void AskWorldPage(const sWorldAsk& ask) {
    std::lock_guard<std::mutex> lock(gClient.mutex);
    gClient.ask = ask;
    gClient.asked = true;
    if (gClient.thread == nullptr) {
        // After an earlier StopWorldClient the flag is still set, and the new thread would leave
        // at once.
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
        // Set under the lock: otherwise it could fall between Loop's test and its sleep, the
        // notify would be lost and the join would hang.
        gClient.stop = true;
    }
    gClient.wake.notify_all();
    if (gClient.thread == nullptr) return;
    // Joined without the lock, which Loop must take again before it can leave.
    gClient.thread->join();
    delete gClient.thread;
    gClient.thread = nullptr;
}

#include "net/sender.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <thread>

#include "net/board_client.h"
#include "net/board_key.h"
#include "saves/outbox.h"

namespace {

struct sSender {
    std::string board, data, key;
    std::ostream* log = nullptr;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<bool> stop{false};
    bool woken = true;   // the queue may hold runs: from earlier games, or just queued
    bool busy = false;   // a round over the queue is under way
    bool exited = false;
    std::string refusal;  // the board's words on the last run it refused, until one is sent
    bool sentOne = false;  // a run was taken since the game started
};

// Never destroyed: a thread left to end with the process still finds it.
sSender* gSender = nullptr;

// One whole line at a time, so the main thread's lines never cut into it.
void Say(sSender& s, const std::string& line) {
    std::lock_guard<std::mutex> hold(s.mutex);
    *s.log << line + "\n" << std::flush;
}

// One pass over the queue; false when the board could not be reached.
bool SendRound(sSender& s, long& waitMs) {
    for (const std::string& id : WaitingRuns(s.data)) {
        if (s.stop) return true;
        std::string name, replay, token;
        const PlayerFileRead read = ReadWaitingRun(s.data, id, name, replay, token);
        if (read == PlayerFileRead::kNewer) continue;  // for a later version of the game
        if (read != PlayerFileRead::kOk) {
            RefuseWaitingRun(s.data, id, "damaged in the queue");
            Say(s, "board: queued run " + id + " is damaged; moved out of the queue");
            continue;
        }
        // Each board gets a key of its own, derived from the player's secret.
        const sBoardAnswer answer = SendRunToBoard(s.board, name, BoardKeyFor(s.key, s.board), replay, s.stop, token);
        if (answer.kind == sBoardAnswer::kSent) {
            RemoveWaitingRun(s.data, id);
            Say(s, "board: sent " + answer.id + " to " + s.board);
            std::lock_guard<std::mutex> hold(s.mutex);
            s.refusal.clear();
            s.sentOne = true;
        } else if (answer.kind == sBoardAnswer::kRefused) {
            RefuseWaitingRun(s.data, id, answer.reason);
            Say(s, "board: " + s.board + " refused run " + id + " (" + answer.reason + "); it leaves the queue");
            std::lock_guard<std::mutex> hold(s.mutex);
            s.refusal = name + ": " + answer.reason;
        } else if (s.stop) {
            Say(s, "board: " + s.board + " not reached (the game ended first), the run waits");
            return true;
        } else {
            Say(s, "board: " + s.board + " not reached (" + answer.reason + "), the run waits");
            waitMs = answer.retryAfterS > 0 ? answer.retryAfterS * 1000 : kBoardRetryMs;
            return false;
        }
    }
    return true;
}

void Run(sSender* sender) {
    sSender& s = *sender;
    StartBoardClient();
    std::unique_lock<std::mutex> hold(s.mutex);
    while (!s.stop) {
        s.woken = false;
        s.busy = true;
        hold.unlock();
        long waitMs = 0;
        const bool reached = SendRound(s, waitMs);
        hold.lock();
        s.busy = false;
        s.changed.notify_all();
        auto wake = [&] { return s.stop || s.woken; };
        if (reached) {
            s.changed.wait(hold, wake);
        } else {
            s.changed.wait_for(hold, std::chrono::milliseconds(waitMs), wake);
        }
    }
    s.exited = true;
    s.changed.notify_all();
}

}  // namespace

void StartBoardSender(const std::string& board, const std::string& data, const std::string& key,
                      std::ostream& log) {
    if (gSender != nullptr) return;
    gSender = new sSender;
    gSender->board = board;
    gSender->data = data;
    gSender->key = key;
    gSender->log = &log;
    gSender->thread = std::thread(Run, gSender);
}

void WakeBoardSender() {
    if (gSender == nullptr) return;
    std::lock_guard<std::mutex> hold(gSender->mutex);
    gSender->woken = true;
    gSender->changed.notify_all();
}

void StopBoardSender(int graceMs) {
    if (gSender == nullptr) return;
    sSender& s = *gSender;
    {
        std::unique_lock<std::mutex> hold(s.mutex);
        s.changed.wait_for(hold, std::chrono::milliseconds(graceMs), [&] { return !s.woken && !s.busy; });
        s.stop = true;
        s.changed.notify_all();
        s.changed.wait_for(hold, std::chrono::milliseconds(500), [&] { return s.exited; });
    }
    if (s.exited) {
        s.thread.join();
        delete gSender;
    } else {
        s.thread.detach();
    }
    gSender = nullptr;
}

bool BoardSenderRunning() { return gSender != nullptr; }

std::string BoardSenderRefusal() {
    if (gSender == nullptr) return std::string();
    std::lock_guard<std::mutex> hold(gSender->mutex);
    return gSender->refusal;
}

bool BoardSenderSentOne() {
    if (gSender == nullptr) return false;
    std::lock_guard<std::mutex> hold(gSender->mutex);
    return gSender->sentOne;
}

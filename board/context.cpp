/*
 * Keeps the board's settings pointer, clock offset and one store connection per thread. gConfig
 * must be set before a thread first calls ThreadStore, which reads the database setting through
 * it.
 */
#include "board/context.h"

#include <atomic>
#include <ctime>
#include <stdexcept>

const sBoardConfig* gConfig = nullptr;

namespace {
std::atomic<std::int64_t> gClockOffset{0};
}

std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)) + gClockOffset.load(); }

void SetBoardClock(std::int64_t unixSeconds) {
    gClockOffset = unixSeconds - static_cast<std::int64_t>(std::time(nullptr));
}

namespace {
thread_local std::unique_ptr<cStore> tStore;
}

cStore* ThreadStore() {
    if (!tStore) {
        std::string error;
        tStore = OpenStore(gConfig->database, error);
        // tStore is still null here, so the thread's next call tries again.
        if (!tStore) throw std::runtime_error(error);
    }
    return tStore.get();
}
void DropThreadStore() { tStore.reset(); }

#include "board/context.h"

#include <ctime>
#include <iostream>
#include <mutex>
#include <stdexcept>

const sBoardConfig* gConfig = nullptr;

std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

void Log(const std::string& line) {
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    std::cerr << "glowchain-board: " << line << std::endl;
}

namespace {
thread_local std::unique_ptr<cStore> tStore;
}

cStore* ThreadStore() {
    if (!tStore) {
        std::string error;
        tStore = OpenStore(gConfig->database, error);
        if (!tStore) throw std::runtime_error(error);
    }
    return tStore.get();
}
void DropThreadStore() { tStore.reset(); }

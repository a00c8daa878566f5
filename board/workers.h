// The check workers: each claims a pending run, has the game check its replay
// and stores the outcome.
#pragma once

#include <atomic>

extern std::atomic<bool> gStopping;

void Worker(int index);
// A run came in: one worker looks at once.
void WakeWorker();
// The board is stopping: every worker looks at gStopping.
void WakeAllWorkers();

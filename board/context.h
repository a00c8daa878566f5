// What every part of the board shares: its settings, the clock, the log and
// each thread's store connection.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "board/server.h"
#include "board/store.h"

extern const sBoardConfig* gConfig;

std::int64_t Now();

// Each thread keeps its own connection; a broken one is opened again.
cStore* ThreadStore();
void DropThreadStore();

// What every part of the board shares: its settings, the clock, the log and
// each thread's store connection.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "board/server.h"
#include "board/store.h"

extern const sBoardConfig* gConfig;

// Unix seconds by the board's clock.
std::int64_t Now();
// Tests only: the board's clock set to stand at unixSeconds now and run on from
// there, so that a day's and a week's boards can be read at a chosen instant.
void SetBoardClock(std::int64_t unixSeconds);

// Each thread keeps its own connection; a broken one is opened again.
cStore* ThreadStore();
void DropThreadStore();

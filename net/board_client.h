// One run sent to a world board over HTTP(S) with libcurl, and what its
// answer means. Never called from the main loop: the sender's thread runs it.
#pragma once

#include <atomic>
#include <string>

#include "net/board_answer.h"

// Sets libcurl up (it reads its TLS certificates then); PostRun calls it too.
// Done once, before the first run, so that a game just ended is not kept waiting for it.
void StartBoardClient();

// Posts the replay under name and key to board. Returns early (kWaits,
// "stopped") once stop is set, within about 50 ms.
sBoardAnswer PostRun(const std::string& board, const std::string& name, const std::string& key,
                     const std::string& replay, const std::atomic<bool>& stop);

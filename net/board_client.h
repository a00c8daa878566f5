// One run sent to a world board over HTTP(S) with libcurl, and what its
// answer means. Never called from the main loop: the sender's thread runs it.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "net/board_answer.h"

// Sets libcurl up (it reads its TLS certificates then); SendRunToBoard calls it too.
// Done once, before the first run, so that a game just ended is not kept waiting for it.
void StartBoardClient();

// One request to a board: a GET, or a POST of post's bytes. False, with why,
// when no answer came (stopped within about 50 ms, no connection, an answer
// over limit bytes); else its status, body and Retry-After.
struct sBoardTransfer {
    long status = 0;
    std::string body;
    std::string why;
    long retryAfterS = 0;
};
bool BoardTransfer(const std::string& url, const std::vector<std::string>& headers, const std::string* post,
                   std::size_t limit, const std::atomic<bool>& stop, sBoardTransfer& out);

// Posts the replay under name and key to board. Returns early (kWaits,
// "stopped") once stop is set, within about 50 ms.
// startToken: the board's start the game was played from, "" for none.
sBoardAnswer SendRunToBoard(const std::string& board, const std::string& name, const std::string& key,
                            const std::string& replay, const std::atomic<bool>& stop,
                            const std::string& startToken = "");

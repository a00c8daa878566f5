// What a world board's answer to a sent run means. No network here: the
// fuzzer and the tests read answers on their own.
#pragma once

#include <cstddef>
#include <string>

// Short, so that an unreachable or slow board costs little: the run waits in
// the queue for the next try either way.
constexpr long kBoardConnectTimeoutMs = 3000;
constexpr long kBoardRequestTimeoutMs = 15000;
// The board answers in a few lines of JSON; anything longer is not a board.
constexpr std::size_t kBoardReplyLimit = 16 * 1024;

struct sBoardAnswer {
    enum Kind { kSent, kWaits, kRefused };
    Kind kind = kWaits;
    std::string id;      // kSent: the board's id of the run
    std::string reason;  // kWaits, kRefused: why, for the console line
    long retryAfterS = 0;  // kWaits on a 429
};

// What an HTTP answer means. status 0 stands for none (transport failure,
// whose reason the caller gives). 2xx with an id: sent; 4xx other than 408
// and 429: refused, with the board's error; anything else waits.
sBoardAnswer ReadBoardAnswer(long status, const std::string& body, long retryAfterS);

// The board's own words in an answer's {"error": ...}, printable; "" when none.
std::string BoardErrorWords(const std::string& body);

// The board's endpoint for runs under a board address.
std::string BoardRunsUrl(const std::string& board);


// Only printable ASCII of what a board says reaches the console, and not much of it.
std::string PrintableReason(const std::string& text);

// What a board's answer to a start means (POST /api/daily/start, /api/live/start).
// No network here: the fuzzer and the tests read answers on their own.
#pragma once

#include <string>

#include "saves/daily_start.h"

struct sStartAsk {
    std::string board;  // the board's address
    std::string name;
    bool daily = false;  // the day's run, else an ordinary game's token
};

struct sStartAnswer {
    bool reached = false;  // false: why says what went wrong
    std::string why;
    bool daily = false;
    sDailyStart start;  // the day's: day, state, ranked, token; an ordinary game's: token
    long dayLeftSeconds = 0;  // the day's run: until the board's next day (0: not said)
};

// status 0 stands for no answer (the caller's why kept). A 2xx answer must
// hold a valid token and, for the day's run, a valid day and start.
sStartAnswer ReadStartAnswer(bool daily, long status, const std::string& body, const std::string& why);
// The endpoint under a board address.
std::string StartUrl(const std::string& board, bool daily);

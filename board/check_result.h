// What a check's end and its result file say about a run: the verdict from
// the check's record (saves/check_record.h) where its exit status agrees with
// it, else a kind for how it ended. No words of the game are read.
#pragma once

#include <string>

#include "board/verdict.h"

// How a check process ended, as the board saw it from outside.
struct sCheckEnd {
    bool timedOut = false;  // killed at its wall time
    int exitStatus = -1;    // -1: it did not exit by itself
    int signal = 0;         // what ended it, when it did not exit
};

sCheckOutcome ReadCheckOutcome(const sCheckEnd& end, const std::string& record);

// A checked run's verdict as the board passes and keeps it: listed, or
// refused with a kind (stored as its token) and a detail. The words for a
// kind are made where they are shown: rewording them changes no stored run.
#pragma once

#include <string>
#include <vector>

#include "board/copies.h"
#include "board/run_curve.h"

// To add a kind: an enumerator here and its row (token, words) in
// board/verdict.cpp. A token, once stored, is never renamed.
enum class eRunRefusal {
    kNone,           // listed, or not checked yet
    kDiverged,       // detail: the frame, when known
    kDamaged,        // the check could not play it; detail: the game's words
    kOtherVersion,   // recorded by another version of the game
    kOtherLevels,    // recorded with other level files
    kNoResult,       // the check ended well but said nothing that holds
    kOverTime,       // it ran over its CPU or wall time
    kCrashed,        // detail: the signal
    kCheckFailed,    // detail: the exit status
    kSameRun,        // the same key's earlier run; detail: its id
    kAnotherPlayer,  // the play of another key's listed run
    kSlower,         // a live run whose recorded time outran the wall's (board/daily.h)
    kLate,           // a live run that came after its window
    kNotDaysStart,   // a day's run not started from the day's start
    kBeforeStart,    // a live run whose recorded time passed the time since its start
    kOther,          // a run refused by a board before kinds: detail holds its words
};

// What a finished check says about a run.
struct sCheckOutcome {
    bool listed = false;
    eRunRefusal refusal = eRunRefusal::kNone;
    std::string detail;
    int level = 0;
    int cleared = 0;
    long total = 0;
    sPlay play;  // what the world did in each second (board/copies.h)
    sRunCurve curve;  // its total and level each second (board/run_curve.h)
};

sCheckOutcome Refused(eRunRefusal kind, std::string detail = {});

// The stored token ("diverged", "another-player", ...).
const char* RefusalToken(eRunRefusal kind);
// A stored token's kind; an unknown one reads as kOther.
eRunRefusal RefusalOfToken(const std::string& token);
// The words a player reads for a refusal: "replay diverged at frame 812".
std::string RefusalWords(eRunRefusal kind, const std::string& detail);

// The schema's step that stores each refused run's kind and detail; the runs
// of older boards get theirs from the words they were stored with.
std::vector<std::string> SchemaRefusals();

// The day's run as a board hands it out: its day ("YYYY-MM-DD", UTC) and the
// random sequence's state at the click, as text. Shared by the board, which
// makes it, and the game, which starts from it. No network here.
#pragma once

#include <cstdint>
#include <string>

#include "base/random.h"

// A start as the game holds it.
struct sDailyStart {
    std::string day;    // YYYY-MM-DD
    sRandomState state = {};
    bool ranked = false;
    std::string token;  // "" for none
};

// 31 words of 8 hex digits, then the front and rear indices of 2 each.
constexpr std::size_t kDailyStartTextLength = sRandomState::kWords * 8 + 4;

// A real calendar day written YYYY-MM-DD, from 2000 to 9999.
bool ValidDailyDay(const std::string& day);
// The UTC day holding the instant; its midnight in unix seconds.
std::string DailyDayOf(std::int64_t unixSeconds);
// Midnight UTC of a valid day; false for anything else.
bool DailyDayStart(const std::string& day, std::int64_t& unixSeconds);

std::string DailyStartText(const sRandomState& state);
// false for anything but a state the generator can be in (RestoreRandomState takes it).
bool ParseDailyStart(const std::string& text, sRandomState& state);
// The words and indices the same (whether drawn from yet aside).
bool SameRandomState(const sRandomState& a, const sRandomState& b);

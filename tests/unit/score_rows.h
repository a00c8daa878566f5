// Rows and a table the score tests build on.
#pragma once

#include <string>

#include "saves/scores.h"

// A row of the given total; its id is made from the total unless given.
inline sScoreRow Row(int total, int cleared = 0, const std::string& id = "") {
    sScoreRow row;
    row.total = total;
    row.cleared = cleared;
    row.level = cleared + 1;
    row.seconds = 300;
    row.date = "2026-12-14T13:57:50Z";
    row.id = id.empty() ? "20261214135750-" + std::to_string(total < 0 ? -total : total) : id;
    return row;
}

inline constexpr char kGoodTable[] =
    "glowchain scores 1\n"
    "5200 2 3 301 2026-12-14T13:57:50Z 20261214135750-77\n"
    "900 0 1 12 2026-12-14T14:02:11Z 20261214140211-78\n";

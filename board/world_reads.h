// The board's reads for a player's view of the world: a period of time and the
// window of names around one name, beside the plain pages.
#pragma once

#include <cstdint>
#include <string>

class cStore;

enum class eBoardPeriod { kAll, kWeek, kDay };

struct sBoardQuery {
    long limit = 20;
    long offset = 0;
    eBoardPeriod period = eBoardPeriod::kAll;
    std::string around;  // a name: its best, two above and two below; "" for a page
    std::string daily;   // a day (YYYY-MM-DD): that day's ranked runs in place of a period
};

// "all", "week" or "day"; false for anything else.
bool ParseBoardPeriod(const std::string& text, eBoardPeriod& period);
const char* BoardPeriodName(eBoardPeriod period);
// The start of the period holding now, by the UTC clock: midnight for a day,
// Monday's midnight for a week; 0 for all time.
std::int64_t BoardPeriodStart(eBoardPeriod period, std::int64_t now);
// The JSON answer of GET /api/board for the query; the store may throw.
std::string BoardQueryBody(cStore& store, const sBoardQuery& query, std::int64_t now);
// The same query always gives the same key: for pages shared between readers.
std::string BoardQueryKey(const sBoardQuery& query);

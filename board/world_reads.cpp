/*
 * Turns a board query into its JSON answer: the period becomes a start time, one of four store
 * reads fetches the runs, and they are written out in the order the store gave them. A day in the
 * query takes the place of the period, and a name takes the place of limit and offset.
 * BoardQueryKey names the same query for sharing its answer.
 */
#include "board/dates.h"
#include "board/world_reads.h"

#include <nlohmann/json.hpp>

#include "board/request.h"
#include "board/store.h"
#include "saves/daily_start.h"

using nlohmann::json;

bool ParseBoardPeriod(const std::string& text, eBoardPeriod& period) {
    if (text == "all") period = eBoardPeriod::kAll;
    else if (text == "week") period = eBoardPeriod::kWeek;
    else if (text == "day") period = eBoardPeriod::kDay;
    else return false;
    return true;
}

const char* BoardPeriodName(eBoardPeriod period) {
    switch (period) {
        case eBoardPeriod::kWeek: return "week";
        case eBoardPeriod::kDay: return "day";
        default: return "all";
    }
}

std::int64_t BoardPeriodStart(eBoardPeriod period, std::int64_t now) {
    if (period == eBoardPeriod::kAll || now < 0) return 0;
    const std::int64_t day = 86400;
    const std::int64_t today = now - now % day;
    if (period == eBoardPeriod::kDay) return today;
    // 1970-01-01 was a Thursday: three days after a Monday.
    const std::int64_t sinceMonday = (today / day + 3) % 7;
    // With now at 1200000, today is day 13 (1123200) and sinceMonday is (13 + 3) % 7 = 2, so the
    // week starts at 950400, day 11.
    return today - sinceMonday * day;
}

std::string BoardQueryBody(cStore& store, const sBoardQuery& query, std::int64_t now) {
    const std::int64_t since = BoardPeriodStart(query.period, now);
    const bool around = !query.around.empty();
    const bool daily = !query.daily.empty();
    const int limit = static_cast<int>(query.limit), offset = static_cast<int>(query.offset);
    const std::vector<sRunRecord> runs =
        daily ? (around ? store.DailyAround(query.daily, query.around) : store.DailyBoard(query.daily, limit, offset))
              : around ? store.Around(query.around, since) : store.Board(limit, offset, since);
    json list = json::array();
    json rank = nullptr;
    for (const sRunRecord& r : runs) {
        list.push_back({{"rank", r.rank}, {"name", r.name}, {"total", r.total}, {"cleared", r.cleared},
                        {"level", r.level}, {"seconds", r.seconds}, {"date", UtcDate(r.submitted)}, {"id", r.id},
                        {"live", r.live}});
        // Compared by NameKey, since the name asked for may be spelled differently from the stored
        // one.
        if (around && NameKey(r.name) == NameKey(query.around)) rank = r.rank;
    }
    json body = {{"runs", list}};
    if (daily) {
        body["daily"] = query.daily;
        body["today"] = DailyDayOf(now);
    } else {
        body["period"] = BoardPeriodName(query.period);
        body["since"] = UtcDate(since);
    }
    if (around) {
        body["around"] = query.around;
        body["rank"] = rank;  // null: no listed run of that name in the period
    }
    return body.dump();
}

// The name comes last, so spaces in it cannot be taken for another field. The key holds no time
// although the body depends on now, so an answer shared under it must be renewed.
std::string BoardQueryKey(const sBoardQuery& query) {
    return std::to_string(query.limit) + " " + std::to_string(query.offset) + " " + BoardPeriodName(query.period) +
           " " + query.daily + " " + NameKey(query.around);
}

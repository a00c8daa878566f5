// The store's own SQL pieces and row readers, shared by its files
// (store.cpp writes, store_reads.cpp reads); not for callers of the store.
#pragma once

#include <stdexcept>
#include <string>
#include <type_traits>

#include "board/store.h"

namespace store_sql {

inline constexpr char kRunColumns[] =
    "id, name, status, refusal, refusal_detail, total, cleared, level, seconds, submitted, seq, "
    "live, daily_day, daily_ranked";
inline constexpr char kRunColumnsOfRuns[] =
    "runs.id, runs.name, runs.status, runs.refusal, runs.refusal_detail, runs.total, runs.cleared, runs.level, "
    "runs.seconds, runs.submitted, runs.seq, runs.live, runs.daily_day, runs.daily_ranked";

// ---- Moderation: what the admin commands hide (board/admin.cpp) ----
// A run every read shows: neither it nor its name hidden.
inline constexpr char kVisible[] =
    " NOT EXISTS (SELECT 1 FROM hidden_names h WHERE h.name_key = runs.name_key)"
    " AND NOT EXISTS (SELECT 1 FROM hidden_runs h WHERE h.id = runs.id)";

// ---- end of moderation ----

inline std::int64_t Int(const sValue& v) { return v.kind == sValue::kInt ? v.number : 0; }
inline std::string Text(const sValue& v) { return v.kind == sValue::kText || v.kind == sValue::kBlob ? v.text : ""; }

inline sRunRecord ReadRun(const tRow& row) {
    sRunRecord run;
    if (row.size() < 14) throw std::runtime_error("short row");
    run.id = Text(row[0]);
    run.name = Text(row[1]);
    run.status = Text(row[2]);
    if (run.status == "refused") {
        run.refusal = RefusalOfToken(Text(row[3]));
        run.refusalDetail = Text(row[4]);
    }
    run.total = static_cast<long>(Int(row[5]));
    run.cleared = static_cast<int>(Int(row[6]));
    run.level = static_cast<int>(Int(row[7]));
    run.seconds = static_cast<int>(Int(row[8]));
    run.submitted = Int(row[9]);
    run.seq = Int(row[10]);
    run.live = Int(row[11]) != 0;
    run.dailyDay = Text(row[12]);
    run.dailyRanked = Int(row[13]) != 0;
    return run;
}

}  // namespace store_sql

template <typename F> auto cStore::InTransaction(bool write, F&& f) -> decltype(f()) {
    if (inBatch_) return f();
    Begin(write);
    try {
        if constexpr (std::is_void_v<decltype(f())>) {
            f();
            Commit();
        } else {
            auto result = f();
            Commit();
            return result;
        }
    } catch (...) {
        Rollback();
        throw;
    }
}

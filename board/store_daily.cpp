// The store's part of the day's run and of live starts: the secret, the
// starts handed out, what a run's start says, the day's boards and who may
// watch a day's runs while it lasts.
#include <algorithm>

#include "board/daily.h"
#include "board/store.h"
#include "board/store_sql.h"
#include "saves/daily_start.h"

using namespace store_sql;

const std::string& cStore::DailySecret() {
    if (!secret_.empty()) return secret_;
    // The first board to need it makes it; every board on the store shares it.
    Exec("INSERT INTO board_secret (id, secret) VALUES (1, $1) ON CONFLICT DO NOTHING",
         {sValue::Text(NewDailySecret())});
    const std::vector<tRow> rows = Exec("SELECT secret FROM board_secret WHERE id = 1", {});
    if (rows.empty() || Text(rows[0][0]).empty()) throw std::runtime_error("the board has no secret");
    secret_ = Text(rows[0][0]);
    return secret_;
}

sStartGiven cStore::GiveStart(const std::string& keyHash, bool daily, std::int64_t now) {
    return InTransaction(true, [&] {
        sStartGiven given;
        given.token = NewStartToken();
        const char* insert =
            "INSERT INTO starts (token, key_hash, day, issued, ranked) VALUES ($1, $2, $3, $4, $5) "
            "ON CONFLICT DO NOTHING RETURNING token";
        if (!daily) {
            Exec(insert, {sValue::Text(given.token), sValue::Text(keyHash), sValue::Text(""), sValue::Int(now),
                          sValue::Int(0)});
            return given;
        }
        given.day = DailyDayOf(now);
        given.state = DailyStartText(DailyState(DailySecret(), given.day));
        // The unique index on a key's ranked start of a day decides which start is the ranked one.
        given.ranked = !Exec(insert, {sValue::Text(given.token), sValue::Text(keyHash), sValue::Text(given.day),
                                      sValue::Int(now), sValue::Int(1)})
                            .empty();
        if (!given.ranked)
            Exec(insert, {sValue::Text(given.token), sValue::Text(keyHash), sValue::Text(given.day), sValue::Int(now),
                          sValue::Int(0)});
        return given;
    });
}

eSubmit cStore::CheckStart(const sSubmission& run, bool& live, std::string& day, bool& ranked) {
    const std::vector<tRow> rows = Exec("SELECT key_hash, day, issued, ranked, run_id FROM starts WHERE token = $1",
                                        {sValue::Text(run.startToken)});
    // Another key's start is no start of this one's: the same answer as an unknown one.
    if (rows.empty() || Text(rows[0][0]) != run.keyHash) return eSubmit::kStartUnknown;
    if (rows[0][4].kind != sValue::kNull) return eSubmit::kStartUsed;
    day = Text(rows[0][1]);
    ranked = Int(rows[0][3]) != 0;
    const eLiveTiming timing = LiveTiming(run.now - Int(rows[0][2]), run.recordedMs);
    if (day.empty()) {
        // An ordinary game out of its time is an offline one, as if sent from the queue.
        live = timing == eLiveTiming::kInTime;
        return eSubmit::kNew;
    }
    if (!SameRandomState(run.startRandom, DailyState(DailySecret(), day))) return eSubmit::kNotTodaysStart;
    if (timing == eLiveTiming::kLate) return eSubmit::kLate;
    if (timing == eLiveTiming::kSlower) return eSubmit::kSlower;
    if (timing == eLiveTiming::kBeforeStart) return eSubmit::kBeforeStart;
    live = true;
    return eSubmit::kNew;
}

namespace {

// Each name's ranked listed run of the day ($1), best first.
std::string DailyBestSql(const char* where, const char* tail) {
    return std::string("SELECT ") + kRunColumns + " FROM (SELECT " + kRunColumns +
           ", ROW_NUMBER() OVER (PARTITION BY name_key ORDER BY total DESC, seq) AS nth"
           " FROM runs WHERE status = 'listed' AND daily_day = $1 AND daily_ranked = 1 AND" + kVisible + where +
           ") AS best WHERE nth = 1" + tail;
}

}  // namespace

std::vector<sRunRecord> cStore::DailyPage(const std::string& day, int limit, int offset) {
    std::vector<sRunRecord> runs;
    int rank = offset;
    for (const tRow& row : Exec(DailyBestSql("", " ORDER BY total DESC, seq LIMIT $2 OFFSET $3"),
                                {sValue::Text(day), sValue::Int(limit), sValue::Int(offset)})) {
        runs.push_back(ReadRun(row));
        runs.back().rank = ++rank;
    }
    return runs;
}

std::vector<sRunRecord> cStore::DailyBoard(const std::string& day, int limit, int offset) {
    return InTransaction(false, [&] { return DailyPage(day, limit, offset); });
}

std::vector<sRunRecord> cStore::DailyAround(const std::string& day, const std::string& name) {
    return InTransaction(false, [&] {
        const std::string nameKey = NameKey(name);
        const std::vector<tRow> own = Exec(DailyBestSql(" AND name_key = $2", ""), {sValue::Text(day), sValue::Text(nameKey)});
        if (own.empty()) return std::vector<sRunRecord>();
        const sRunRecord best = ReadRun(own[0]);
        const std::vector<tRow> ahead = Exec(
            std::string("SELECT COUNT(DISTINCT name_key) FROM runs WHERE status = 'listed' AND daily_day = $1 "
                        "AND daily_ranked = 1 AND name_key <> $2 AND (total > $3 OR (total = $3 AND seq < $4)) AND") +
                kVisible,
            {sValue::Text(day), sValue::Text(nameKey), sValue::Int(best.total), sValue::Int(best.seq)});
        const int rank = 1 + static_cast<int>(ahead.empty() ? 0 : Int(ahead[0][0]));
        const int first = std::max(1, rank - 2);
        return DailyPage(day, rank + 3 - first, first - 1);
    });
}

std::vector<sDailyDay> cStore::DailyDays(int limit, int offset) {
    return InTransaction(false, [&] {
        std::vector<sDailyDay> days;
        for (const tRow& row :
             Exec(std::string("SELECT daily_day, COUNT(DISTINCT name_key) FROM runs WHERE status = 'listed' AND "
                              "daily_ranked = 1 AND daily_day <> '' AND") + kVisible +
                      " GROUP BY daily_day ORDER BY daily_day DESC LIMIT $1 OFFSET $2",
                  {sValue::Int(limit), sValue::Int(offset)})) {
            sDailyDay d;
            d.day = Text(row[0]);
            d.entries = static_cast<long>(Int(row[1]));
            const std::vector<sRunRecord> top = DailyPage(d.day, 1, 0);
            if (!top.empty()) d.winner = top[0];
            days.push_back(d);
        }
        return days;
    });
}

bool cStore::MayWatch(const std::string& id, const std::string& keyHash, std::int64_t now) {
    return InTransaction(false, [&] {
        const std::vector<tRow> rows = Exec("SELECT daily_day FROM runs WHERE id = $1", {sValue::Text(id)});
        if (rows.empty()) return true;
        const std::string day = Text(rows[0][0]);
        // Once the day is over (by the board's clock) its runs are open to all.
        if (day.empty() || day < DailyDayOf(now)) return true;
        if (keyHash.empty()) return false;
        return !Exec("SELECT token FROM starts WHERE key_hash = $1 AND day = $2 AND ranked = 1 "
                     "AND (run_id IS NOT NULL OR issued < $3)",
                     {sValue::Text(keyHash), sValue::Text(day), sValue::Int(now - kLiveWindowSeconds)})
                    .empty();
    });
}

long cStore::DropOldStarts(std::int64_t before) {
    return InTransaction(true, [&] {
        // A ranked start is the key's attempt only while its day lasts; one never sent
        // goes too, or fresh keys would keep a row each for ever. A sent one stays with its run.
        return static_cast<long>(
            Exec("DELETE FROM starts WHERE (ranked = 0 OR run_id IS NULL) AND issued < $1 RETURNING token",
                 {sValue::Int(before)})
                .size());
    });
}

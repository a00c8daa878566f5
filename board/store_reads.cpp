// The store's reads: a run, a name's runs, pages of the board by period, the
// window around a name, a replay's bytes. Hidden names and runs show in none.
#include <algorithm>
#include <atomic>

#include "board/request.h"
#include "board/run_curve.h"
#include "board/store.h"
#include "board/store_sql.h"

using namespace store_sql;

namespace {
std::atomic<bool> gRankedLiveOnly{false};
// What a board ranks: every listed run, or with --ranked-live-only the live ones.
const char* RankedFilter() { return gRankedLiveOnly ? " AND live = 1" : ""; }
}  // namespace

void cStore::SetRankedLiveOnly(bool on) { gRankedLiveOnly = on; }
bool cStore::RankedLiveOnly() { return gRankedLiveOnly; }

int cStore::Rank(const sRunRecord& run) {
    if (gRankedLiveOnly) {
        if (!run.live) return 0;
        const std::vector<tRow> ahead = Exec(
            std::string("SELECT COUNT(DISTINCT name_key) FROM runs WHERE status = 'listed' AND live = 1 "
                        "AND name_key <> $1 AND (total > $2 OR (total = $2 AND seq < $3)) AND") + kVisible,
            {sValue::Text(NameKey(run.name)), sValue::Int(run.total), sValue::Int(run.seq)});
        return 1 + static_cast<int>(ahead.empty() ? 0 : Int(ahead[0][0]));
    }
    // Names with a listed run ahead of this one: more points, or as many and sent earlier.
    const std::vector<tRow> rows = Exec(
        // Counted on best's index alone; the name's own best, when ahead, taken off.
        "SELECT (SELECT COUNT(*) FROM best WHERE total > $2) + (SELECT COUNT(*) FROM best WHERE total = $2 AND seq < $3)"
        " - (SELECT COUNT(*) FROM best WHERE name_key = $1 AND (total > $2 OR (total = $2 AND seq < $3)))",
        {sValue::Text(NameKey(run.name)), sValue::Int(run.total), sValue::Int(run.seq)});
    return 1 + static_cast<int>(rows.empty() ? 0 : Int(rows[0][0]));
}

bool cStore::GetRun(const std::string& asked, sRunRecord& run) {
    return InTransaction(false, [&] {
        // A run found to be its key's earlier run is that run.
        std::string id = asked;
        const std::vector<tRow> same = Exec("SELECT same_as FROM runs WHERE id = $1", {sValue::Text(id)});
        if (!same.empty() && same[0][0].kind == sValue::kText && !same[0][0].text.empty()) id = same[0][0].text;
        const std::vector<tRow> rows =
            Exec(std::string("SELECT ") + kRunColumns + " FROM runs WHERE id = $1 AND" + kVisible, {sValue::Text(id)});
        if (rows.empty()) return false;
        run = ReadRun(rows[0]);
        if (run.status == "listed") run.rank = Rank(run);
        return true;
    });
}

std::vector<sRunRecord> cStore::RunsByName(const std::string& name, int limit, int offset) {
    return InTransaction(false, [&] {
        std::vector<sRunRecord> runs;
        for (const tRow& row : Exec(std::string("SELECT ") + kRunColumns +
                                        " FROM runs WHERE name_key = $1 AND" + kVisible +
                                        " ORDER BY seq DESC LIMIT $2 OFFSET $3",
                                    {sValue::Text(NameKey(name)), sValue::Int(limit), sValue::Int(offset)})) {
            runs.push_back(ReadRun(row));
            if (runs.back().status == "listed") runs.back().rank = Rank(runs.back());
        }
        return runs;
    });
}

namespace {

// Each visible name's best visible listed run received since then (not 0),
// best first: the board's order for a week or a day, from that period's runs.
std::string BestSinceSql(const char* where, const char* tail) {
    return std::string("SELECT ") + kRunColumns + " FROM (SELECT " + kRunColumns +
           ", ROW_NUMBER() OVER (PARTITION BY name_key ORDER BY total DESC, seq) AS nth"
           " FROM runs WHERE status = 'listed' AND submitted >= $1 AND" + kVisible + RankedFilter() + where +
           ") AS best WHERE nth = 1" + tail;
}

}  // namespace

std::vector<sRunRecord> cStore::BoardPage(int limit, int offset, std::int64_t since) {
    std::vector<sRunRecord> runs;
    int rank = offset;
    const std::vector<tRow> rows =
        since <= 0 && !gRankedLiveOnly
            // The page is cut from best's index before any run is read.
            ? Exec(std::string("SELECT ") + kRunColumnsOfRuns +
                       " FROM (SELECT total, seq FROM best ORDER BY total DESC, seq LIMIT $1 OFFSET $2) AS page"
                       " JOIN runs ON runs.seq = page.seq ORDER BY page.total DESC, page.seq",
                   {sValue::Int(limit), sValue::Int(offset)})
            : Exec(BestSinceSql("", " ORDER BY total DESC, seq LIMIT $2 OFFSET $3"),
                   {sValue::Int(since), sValue::Int(limit), sValue::Int(offset)});
    for (const tRow& row : rows) {
        runs.push_back(ReadRun(row));
        runs.back().rank = ++rank;
    }
    return runs;
}

std::vector<sRunRecord> cStore::Board(int limit, int offset, std::int64_t since) {
    return InTransaction(false, [&] { return BoardPage(limit, offset, since); });
}

std::vector<sRunRecord> cStore::Around(const std::string& name, std::int64_t since) {
    return InTransaction(false, [&] {
        const std::string nameKey = NameKey(name);
        int rank = 0;
        if (since <= 0 && !gRankedLiveOnly) {
            const std::vector<tRow> own =
                Exec(std::string("SELECT ") + kRunColumnsOfRuns +
                         " FROM best JOIN runs ON runs.seq = best.seq WHERE best.name_key = $1",
                     {sValue::Text(nameKey)});
            if (own.empty()) return std::vector<sRunRecord>();
            rank = Rank(ReadRun(own[0]));
        } else {
            const std::vector<tRow> own =
                Exec(BestSinceSql(" AND name_key = $2", ""), {sValue::Int(since), sValue::Text(nameKey)});
            if (own.empty()) return std::vector<sRunRecord>();
            const sRunRecord best = ReadRun(own[0]);
            // Names whose best in the period is ahead of this one, as Board orders them.
            const std::vector<tRow> ahead = Exec(
                std::string("SELECT COUNT(DISTINCT name_key) FROM runs WHERE status = 'listed' AND submitted >= $1 "
                            "AND name_key <> $2 AND (total > $3 OR (total = $3 AND seq < $4)) AND") + kVisible +
                    RankedFilter(),
                {sValue::Int(since), sValue::Text(nameKey), sValue::Int(best.total), sValue::Int(best.seq)});
            rank = 1 + static_cast<int>(ahead.empty() ? 0 : Int(ahead[0][0]));
        }
        const int first = std::max(1, rank - 2);
        return BoardPage(rank + 3 - first, first - 1, since);
    });
}

cStore::eReplay cStore::Replay(const std::string& id, const std::string& keyHash, std::string& bytes) {
    return InTransaction(false, [&] {
        // The run's own row: a run refused as its key's earlier one is still the refused one here.
        const std::vector<tRow> runs = Exec(
            std::string("SELECT status, key_hash FROM runs WHERE id = $1 AND") + kVisible, {sValue::Text(id)});
        // A pending run's play is not yet its sender's: nobody takes it before it is checked.
        if (runs.empty() || Text(runs[0][0]) == "pending") return eReplay::kNone;
        // A refused run owns no play, so anyone else could send its bytes as theirs:
        // they are kept for its sender to see why, and for no one else.
        if (Text(runs[0][0]) == "refused" && Text(runs[0][1]) != keyHash) return eReplay::kNotYours;
        const std::vector<tRow> rows = Exec("SELECT replay FROM replays WHERE id = $1", {sValue::Text(id)});
        if (rows.empty()) return Text(runs[0][0]) == "refused" ? eReplay::kGone : eReplay::kNone;
        bytes = Text(rows[0][0]);
        return eReplay::kServed;
    });
}

bool cStore::Curve(const std::string& id, sRunCurve& curve) {
    curve.points.clear();
    return InTransaction(false, [&] {
        const std::vector<tRow> rows = Exec("SELECT curve FROM curves WHERE id = $1", {sValue::Text(id)});
        return !rows.empty() && DecodeCurve(Text(rows[0][0]), curve);
    });
}

#include "board/store.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>

#include "board/request.h"

namespace {

const char kRunColumns[] = "id, name, status, reason, total, cleared, level, seconds, submitted, seq";

std::int64_t Int(const sValue& v) { return v.kind == sValue::kInt ? v.number : 0; }
std::string Text(const sValue& v) { return v.kind == sValue::kText || v.kind == sValue::kBlob ? v.text : ""; }

sRunRecord ReadRun(const tRow& row) {
    sRunRecord run;
    if (row.size() < 10) throw std::runtime_error("short row");
    run.id = Text(row[0]);
    run.name = Text(row[1]);
    run.status = Text(row[2]);
    run.reason = Text(row[3]);
    run.total = static_cast<long>(Int(row[4]));
    run.cleared = static_cast<int>(Int(row[5]));
    run.level = static_cast<int>(Int(row[6]));
    run.seconds = static_cast<int>(Int(row[7]));
    run.submitted = Int(row[8]);
    run.seq = Int(row[9]);
    return run;
}

}  // namespace

template <typename F> auto cStore::InTransaction(bool write, F&& f) -> decltype(f()) {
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

bool cStore::Migrate(std::string& error) {
    // Each step brings the schema from the version before it.
    const std::vector<std::vector<std::string>> steps = {SchemaV1()};
    try {
        InTransaction(true, [&] {
            LockSchema();
            Exec("CREATE TABLE IF NOT EXISTS board_schema (version INTEGER NOT NULL)", {});
            const std::vector<tRow> rows = Exec("SELECT MAX(version) FROM board_schema", {});
            const std::int64_t have = rows.empty() || rows[0].empty() ? 0 : Int(rows[0][0]);
            if (have > static_cast<std::int64_t>(steps.size()))
                throw std::runtime_error("the database was made by a newer board (schema " + std::to_string(have) +
                                         ")");
            for (std::size_t v = static_cast<std::size_t>(have); v < steps.size(); ++v) {
                for (const std::string& sql : steps[v]) Exec(sql, {});
                Exec("INSERT INTO board_schema (version) VALUES ($1)", {sValue::Int(static_cast<std::int64_t>(v + 1))});
            }
        });
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

eSubmit cStore::Submit(const sSubmission& run, std::string& id) {
    return InTransaction(true, [&] {
        const std::string nameKey = NameKey(run.name);
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::vector<tRow> rows =
                Exec("SELECT id, key_hash FROM runs WHERE replay_hash = $1", {sValue::Text(run.replayHash)});
            if (!rows.empty()) {
                if (Text(rows[0][1]) != run.keyHash) return eSubmit::kReplayTaken;
                id = Text(rows[0][0]);
                return eSubmit::kAgain;
            }
            Exec("INSERT INTO players (name_key, name, key_hash) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING",
                 {sValue::Text(nameKey), sValue::Text(run.name), sValue::Text(run.keyHash)});
            rows = Exec("SELECT key_hash FROM players WHERE name_key = $1", {sValue::Text(nameKey)});
            if (rows.empty() || Text(rows[0][0]) != run.keyHash) return eSubmit::kNameTaken;
            id = RandomRunId();
            rows = Exec(
                "INSERT INTO runs (id, name, name_key, key_hash, replay_hash, size, seconds, submitted, "
                "status, lease_until) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, 'pending', 0) "
                "ON CONFLICT DO NOTHING RETURNING seq",
                {sValue::Text(id), sValue::Text(run.name), sValue::Text(nameKey), sValue::Text(run.keyHash),
                 sValue::Text(run.replayHash), sValue::Int(static_cast<std::int64_t>(run.replay.size())),
                 sValue::Int(run.seconds), sValue::Int(run.now)});
            if (!rows.empty()) {
                Exec("INSERT INTO replays (id, replay) VALUES ($1, $2)", {sValue::Text(id), sValue::Blob(run.replay)});
                return eSubmit::kNew;
            }
            // The same replay came in at the same moment from another request: look again.
        }
        throw std::runtime_error("run could not be stored");
    });
}

int cStore::Rank(const sRunRecord& run) {
    // Names with a listed run ahead of this one: more points, or as many and sent earlier.
    const std::vector<tRow> rows = Exec(
        "SELECT COUNT(DISTINCT name_key) FROM runs WHERE status = 'listed' AND name_key <> $1 "
        "AND (total > $2 OR (total = $2 AND seq < $3))",
        {sValue::Text(NameKey(run.name)), sValue::Int(run.total), sValue::Int(run.seq)});
    return 1 + static_cast<int>(rows.empty() ? 0 : Int(rows[0][0]));
}

bool cStore::GetRun(const std::string& id, sRunRecord& run) {
    return InTransaction(false, [&] {
        const std::vector<tRow> rows =
            Exec(std::string("SELECT ") + kRunColumns + " FROM runs WHERE id = $1", {sValue::Text(id)});
        if (rows.empty()) return false;
        run = ReadRun(rows[0]);
        if (run.status == "listed") run.rank = Rank(run);
        return true;
    });
}

std::vector<sRunRecord> cStore::RunsByName(const std::string& name, int limit) {
    return InTransaction(false, [&] {
        std::vector<sRunRecord> runs;
        for (const tRow& row : Exec(std::string("SELECT ") + kRunColumns +
                                        " FROM runs WHERE name_key = $1 ORDER BY seq DESC LIMIT $2",
                                    {sValue::Text(NameKey(name)), sValue::Int(limit)})) {
            runs.push_back(ReadRun(row));
            if (runs.back().status == "listed") runs.back().rank = Rank(runs.back());
        }
        return runs;
    });
}

namespace {

// Each name's best listed run received since then, best first: the board's order.
std::string BestSql(const char* where, const char* tail) {
    return std::string("SELECT ") + kRunColumns + " FROM (SELECT " + kRunColumns +
           ", ROW_NUMBER() OVER (PARTITION BY name_key ORDER BY total DESC, seq) AS nth"
           " FROM runs WHERE status = 'listed' AND submitted >= $1" + where + ") AS best WHERE nth = 1" + tail;
}

}  // namespace

std::vector<sRunRecord> cStore::Board(int limit, int offset, std::int64_t since) {
    return InTransaction(false, [&] {
        std::vector<sRunRecord> runs;
        int rank = offset;
        for (const tRow& row : Exec(BestSql("", " ORDER BY total DESC, seq LIMIT $2 OFFSET $3"),
                                    {sValue::Int(since), sValue::Int(limit), sValue::Int(offset)})) {
            runs.push_back(ReadRun(row));
            runs.back().rank = ++rank;
        }
        return runs;
    });
}

std::vector<sRunRecord> cStore::Around(const std::string& name, std::int64_t since) {
    return InTransaction(false, [&] {
        std::vector<sRunRecord> runs;
        const std::vector<tRow> own = Exec(BestSql(" AND name_key = $2", ""), {sValue::Int(since), sValue::Text(NameKey(name))});
        if (own.empty()) return runs;
        const sRunRecord best = ReadRun(own[0]);
        // Names whose best in the period is ahead of this one, as Board orders them.
        const std::vector<tRow> ahead = Exec(
            "SELECT COUNT(DISTINCT name_key) FROM runs WHERE status = 'listed' AND submitted >= $1 "
            "AND name_key <> $2 AND (total > $3 OR (total = $3 AND seq < $4))",
            {sValue::Int(since), sValue::Text(NameKey(name)), sValue::Int(best.total), sValue::Int(best.seq)});
        const int rank = 1 + static_cast<int>(ahead.empty() ? 0 : Int(ahead[0][0]));
        const int first = std::max(1, rank - 2);
        int at = first - 1;
        for (const tRow& row : Exec(BestSql("", " ORDER BY total DESC, seq LIMIT $2 OFFSET $3"),
                                    {sValue::Int(since), sValue::Int(rank + 2 - at), sValue::Int(at)})) {
            runs.push_back(ReadRun(row));
            runs.back().rank = ++at;
        }
        return runs;
    });
}

bool cStore::Replay(const std::string& id, std::string& bytes) {
    return InTransaction(false, [&] {
        const std::vector<tRow> rows = Exec("SELECT replay FROM replays WHERE id = $1", {sValue::Text(id)});
        if (rows.empty()) return false;
        bytes = Text(rows[0][0]);
        return true;
    });
}

bool cStore::Claim(std::int64_t now, std::int64_t leaseUntil, sClaim& claim) {
    return InTransaction(true, [&] {
        const std::vector<tRow> rows = Exec(ClaimSql(), {sValue::Int(now)});
        if (rows.empty()) return false;
        claim.id = Text(rows[0][0]);
        const std::vector<tRow> replay = Exec("SELECT replay FROM replays WHERE id = $1", {sValue::Text(claim.id)});
        if (replay.empty()) throw std::runtime_error("run " + claim.id + " has no replay");
        claim.replay = Text(replay[0][0]);
        Exec("UPDATE runs SET lease_until = $2 WHERE id = $1", {sValue::Text(claim.id), sValue::Int(leaseUntil)});
        return true;
    });
}

void cStore::Finish(const std::string& id, bool listed, const std::string& reason, long total, int cleared,
                    int level, std::int64_t now) {
    InTransaction(true, [&] {
        Exec("UPDATE runs SET status = $2, reason = $3, total = $4, cleared = $5, level = $6, checked = $7 "
             "WHERE id = $1 AND status = 'pending'",
             {sValue::Text(id), sValue::Text(listed ? "listed" : "refused"), sValue::Text(reason),
              sValue::Int(total), sValue::Int(cleared), sValue::Int(level), sValue::Int(now)});
    });
}

void cStore::ReleaseLeases() {
    InTransaction(true, [&] { Exec("UPDATE runs SET lease_until = 0 WHERE status = 'pending'", {}); });
}

sStoreStats cStore::Stats() {
    return InTransaction(false, [&] {
        sStoreStats stats;
        for (const tRow& row :
             Exec("SELECT status, COUNT(*), COALESCE(SUM(size), 0) FROM runs GROUP BY status", {})) {
            const std::string status = Text(row[0]);
            const long count = static_cast<long>(Int(row[1]));
            stats.runs += count;
            stats.replayBytes += static_cast<long>(Int(row[2]));
            if (status == "pending") stats.pending = count;
            if (status == "listed") stats.listed = count;
            if (status == "refused") stats.refused = count;
        }
        return stats;
    });
}

bool IsPostgresUrl(const std::string& url) {
    return url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0;
}

std::unique_ptr<cStore> OpenStore(const std::string& url, std::string& error) {
    if (url.rfind("sqlite:", 0) == 0 && url.size() > 7) return OpenSqliteStore(url.substr(7), error);
    if (IsPostgresUrl(url)) return OpenPostgresStore(url, error);
    error = "the database is sqlite:PATH or postgresql://...";
    return nullptr;
}

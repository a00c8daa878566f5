#include "board/ids.h"
#include "board/store.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <type_traits>

#include "board/daily.h"
#include "board/copies.h"
#include "board/lease.h"
#include "board/names.h"
#include "board/queue.h"
#include "board/run_curve.h"
#include "board/request.h"
#include "board/store_sql.h"

using namespace store_sql;

// Makes several store calls one write transaction: if f throws, the work of all of them is rolled
// back together.
void cStore::Batch(const std::function<void()>& f) {
    InTransaction(true, [&] {
        // Set only once the transaction is open. Set any earlier, InTransaction would take itself
        // for a nested call and skip Begin.
        inBatch_ = true;
        try {
            f();
        } catch (...) {
            // Without this reset, calls after a failed batch would run with no transaction of
            // their own.
            inBatch_ = false;
            throw;
        }
        inBatch_ = false;
    });
}

// Each step brings the schema from the version before it; {seq}, {int} and
// {blob} stand for the back end's types.
std::vector<std::vector<std::string>> cStore::Schema() {
    std::vector<std::vector<std::string>> steps = {
        {
            "CREATE TABLE players (name_key TEXT PRIMARY KEY, name TEXT NOT NULL, key_hash TEXT NOT NULL)",
            "CREATE TABLE runs (seq {seq}, id TEXT NOT NULL UNIQUE, name TEXT NOT NULL, "
            "name_key TEXT NOT NULL, key_hash TEXT NOT NULL, replay_hash TEXT NOT NULL UNIQUE, "
            "size {int} NOT NULL, seconds {int} NOT NULL, submitted {int} NOT NULL, status TEXT NOT NULL, "
            "reason TEXT NOT NULL DEFAULT '', total {int} NOT NULL DEFAULT 0, cleared {int} NOT NULL DEFAULT 0, "
            "level {int} NOT NULL DEFAULT 0, checked {int} NOT NULL DEFAULT 0, "
            "lease_until {int} NOT NULL DEFAULT 0)",
            // The bytes apart: reading the board never walks through them.
            "CREATE TABLE replays (id TEXT PRIMARY KEY REFERENCES runs (id), replay {blob} NOT NULL)",
            "CREATE INDEX runs_by_name ON runs (name_key, seq)",
            "CREATE INDEX runs_listed ON runs (status, total DESC, seq)",
            "CREATE INDEX runs_pending ON runs (seq) WHERE status = 'pending'",
        },
        {
            // Each name's best listed run, kept as runs are listed: a page of the
            // board and a rank are ranges of its index, never a scan of every run.
            "CREATE TABLE best (name_key TEXT PRIMARY KEY, total {int} NOT NULL, seq {int} NOT NULL UNIQUE)",
            "CREATE INDEX best_order ON best (total DESC, seq)",
            "INSERT INTO best (name_key, total, seq) SELECT name_key, total, seq FROM (SELECT name_key, total, seq, "
            "ROW_NUMBER() OVER (PARTITION BY name_key ORDER BY total DESC, seq) AS nth FROM runs "
            "WHERE status = 'listed') AS ranked WHERE nth = 1",
        },
        {
            // Moderation (board/admin.cpp): what is hidden, and every admin action
            // kept: when, what, on what, why. best holds visible runs only.
            "CREATE TABLE hidden_names (name_key TEXT PRIMARY KEY, name TEXT NOT NULL, reason TEXT NOT NULL, "
            "hidden_at {int} NOT NULL)",
            "CREATE TABLE hidden_runs (id TEXT PRIMARY KEY REFERENCES runs (id), reason TEXT NOT NULL, "
            "hidden_at {int} NOT NULL)",
            "CREATE TABLE audit (seq {seq}, at {int} NOT NULL, action TEXT NOT NULL, "
            "target TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '')",
        },    };
    // Runs are their play, a fair queue, names by their look, leases on the
    // database's clock: the same SQL for both stores.
    for (auto step : {SchemaFingerprints(), SchemaQueue(), SchemaNames(), SchemaLeases()}) steps.push_back(step);
    // A week's or a day's board reads the listed runs received since its start.
    steps.push_back({"CREATE INDEX runs_listed_since ON runs (status, submitted)"});
    // A refusal's kind, not its words.
    steps.push_back(SchemaRefusals());
    steps.push_back(SchemaDaily());
    // Runs known by what their world did over the whole run (board/copies.h).
    steps.push_back(SchemaCopies());
    // The rules of a claim held by the database itself.
    steps.push_back(SchemaClaims());
    // Refused replays kept within a room.
    steps.push_back(SchemaRefusedRoom());
    // The replays taken from an address in a day, within a room.
    steps.push_back(SchemaReplayRoom());
    // A run's curve from its check; runs checked before have none.
    steps.push_back(SchemaCurves());
    const std::pair<const char*, eColumn> types[] = {
        {"{seq}", eColumn::kSeq}, {"{int}", eColumn::kInt}, {"{blob}", eColumn::kBlob}};
    for (auto& step : steps) {
        for (std::string& sql : step) {
            for (const auto& t : types) {
                for (std::size_t at; (at = sql.find(t.first)) != std::string::npos;)
                    sql.replace(at, std::strlen(t.first), ColumnType(t.second));
            }
        }
    }
    return steps;
}

bool cStore::Migrate(std::string& error) {
    const std::vector<std::vector<std::string>> steps = Schema();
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
            RelookNames();
        });
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

bool cStore::HasSchema() {
    try {
        return InTransaction(false, [&] { return !Exec("SELECT MAX(version) FROM board_schema", {}).empty(); });
    } catch (const std::exception&) {
        return false;
    }
}

namespace {
struct cStartTaken : std::exception {};
}  // namespace

eSubmit cStore::Submit(const sSubmission& run, std::string& id) {
    try {
        return SubmitOnce(run, id);
    } catch (const cStartTaken&) {
        return eSubmit::kStartUsed;
    }
}

eSubmit cStore::SubmitOnce(const sSubmission& run, std::string& id) {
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
            bool live = false, ranked = false;
            std::string day;
            if (!run.startToken.empty()) {
                const eSubmit start = CheckStart(run, live, day, ranked);
                if (start != eSubmit::kNew) return start;
            }
            // One sender's claims one after another, whatever board or machine takes
            // them: the key's row, then the address's, locked (always in that order)
            // until this transaction ends, before anything of theirs is counted.
            std::vector<std::string> made;
            for (const std::string& sender : {KeySender(run.keyHash), AddressSender(run.address)}) {
                if (!Exec("INSERT INTO senders (sender) VALUES ($1) ON CONFLICT DO NOTHING RETURNING sender",
                          {sValue::Text(sender)})
                         .empty())
                    made.push_back(sender);
                Exec("UPDATE senders SET sender = sender WHERE sender = $1", {sValue::Text(sender)});
            }
            // A refused claim keeps no row it made: fresh keys and addresses whose
            // every send is refused would grow the table without end. A claim waiting
            // on such a row takes it over once this one ends.
            bool claimed = false;  // the name was claimed by this request
            const auto refuse = [&](eSubmit why) {
                for (const std::string& sender : made) Exec("DELETE FROM senders WHERE sender = $1", {sValue::Text(sender)});
                // Nor does it hold a name: a sender whose queue is full would claim names without a run.
                if (claimed)
                    Exec("DELETE FROM players WHERE name_key = $1 AND key_hash = $2",
                         {sValue::Text(nameKey), sValue::Text(run.keyHash)});
                return why;
            };
            rows = Exec("SELECT key_hash FROM players WHERE name_key = $1", {sValue::Text(nameKey)});
            if (!rows.empty() && Text(rows[0][0]) != run.keyHash) return refuse(eSubmit::kNameTaken);
            if (rows.empty()) {
                // A new name for this key: within its count, and with a look no other key holds.
                rows = Exec("SELECT COUNT(*) FROM players WHERE key_hash = $1", {sValue::Text(run.keyHash)});
                if (!rows.empty() && Int(rows[0][0]) >= kBoardNamesPerKey) return refuse(eSubmit::kTooManyNames);
                // A name that looks like another key's is that key's (board/names.h); one
                // that looks like another of this key's holds no look of its own.
                const std::string skeleton = NameLook(run.name);
                rows = Exec("SELECT key_hash FROM players WHERE skeleton = $1", {sValue::Text(skeleton)});
                if (!rows.empty() && Text(rows[0][0]) != run.keyHash) return refuse(eSubmit::kNameTaken);
                // The unique index on the look decides between claims at once: the later
                // waits for the earlier, then stores nothing and finds the name taken.
                claimed = !Exec("INSERT INTO players (name_key, name, key_hash, skeleton) VALUES ($1, $2, $3, $4) "
                                "ON CONFLICT DO NOTHING RETURNING name_key",
                                {sValue::Text(nameKey), sValue::Text(run.name), sValue::Text(run.keyHash),
                                 sValue::Text(rows.empty() ? skeleton : std::string())})
                               .empty();
                rows = Exec("SELECT key_hash FROM players WHERE name_key = $1", {sValue::Text(nameKey)});
                if (rows.empty() || Text(rows[0][0]) != run.keyHash) return refuse(eSubmit::kNameTaken);
            }
            // A sender waits while the queue holds enough of its runs.
            rows = Exec("SELECT COUNT(*) FROM runs WHERE status = 'pending' AND key_hash = $1",
                        {sValue::Text(run.keyHash)});
            if (!rows.empty() && Int(rows[0][0]) >= kPendingPerKey) return refuse(eSubmit::kKeyQueueFull);
            rows = Exec("SELECT COUNT(*) FROM runs WHERE status = 'pending' AND address = $1",
                        {sValue::Text(run.address)});
            if (!rows.empty() && Int(rows[0][0]) >= kPendingPerAddress) return refuse(eSubmit::kAddressQueueFull);
            rows = Exec("SELECT COALESCE(SUM(size), 0) FROM runs WHERE address = $1 AND submitted > $2",
                        {sValue::Text(run.address), sValue::Int(run.now - 24 * 60 * 60)});
            const std::int64_t taken = rows.empty() ? 0 : Int(rows[0][0]);
            if (taken + static_cast<std::int64_t>(run.replay.size()) > ReplayRoomPerAddress())
                return refuse(eSubmit::kAddressRoomFull);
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
                Exec("UPDATE runs SET address = $2, live = $3, daily_day = $4, daily_ranked = $5 WHERE id = $1",
                     {sValue::Text(id), sValue::Text(run.address), sValue::Int(live ? 1 : 0), sValue::Text(day),
                      sValue::Int(ranked ? 1 : 0)});
                // One run a start: of two sent at once, the second finds it taken.
                if (!run.startToken.empty() &&
                    Exec("UPDATE starts SET run_id = $2 WHERE token = $1 AND run_id IS NULL RETURNING token",
                         {sValue::Text(run.startToken), sValue::Text(id)})
                        .empty())
                    throw cStartTaken();
                return eSubmit::kNew;
            }
            // The same replay came in at the same moment from another request: look again.
        }
        throw std::runtime_error("run could not be stored");
    });
}

// Hands one run to a checker together with its replay and a token that FinishRun and Postpone ask
// for. False means there was nothing to claim.
bool cStore::Claim(std::int64_t now, std::int64_t leaseUntil, sClaim& claim) {
    return InTransaction(true, [&] {
        const std::vector<tRow> clock = Exec(NowSql(), {});
        // The caller's clock gives only the length of the lease. With now 1000, leaseUntil 1600
        // and the database at 1030, the lease ends at 1630, so workers whose clocks differ still
        // agree.
        const std::int64_t dbNow = clock.empty() || clock[0].empty() ? now : Int(clock[0][0]);
        const std::vector<tRow> rows = Exec(ClaimSql(), {sValue::Int(dbNow)});
        if (rows.empty()) return false;
        claim.id = Text(rows[0][0]);
        const std::vector<tRow> replay = Exec("SELECT replay FROM replays WHERE id = $1", {sValue::Text(claim.id)});
        if (replay.empty()) throw std::runtime_error("run " + claim.id + " has no replay");
        claim.replay = Text(replay[0][0]);
        // A new token for each claim overwrites the previous one, so a worker whose lease ran out
        // and was claimed again can no longer finish or postpone the run.
        claim.token = RandomRunId();
        Exec("UPDATE runs SET lease_until = $2, lease_token = $3 WHERE id = $1",
             {sValue::Text(claim.id), sValue::Int(dbNow + (leaseUntil - now)), sValue::Text(claim.token)});
        return true;
    });
}

void cStore::Finish(const std::string& id, const sCheckOutcome& v, std::int64_t now) {
    InTransaction(true, [&] {
        Exec("UPDATE runs SET status = $2, refusal = $3, refusal_detail = $4, total = $5, cleared = $6, level = $7, "
             "checked = $8 WHERE id = $1 AND status = 'pending'",
             {sValue::Text(id), sValue::Text(v.listed ? "listed" : "refused"),
              sValue::Text(v.listed ? "" : RefusalToken(v.refusal)), sValue::Text(v.listed ? "" : v.detail),
              sValue::Int(v.total), sValue::Int(v.cleared), sValue::Int(v.level), sValue::Int(now)});
        if (v.listed) KeepIfBest(id);
        if (!v.listed) KeepRefusedBytes(id);
        KeepCurve(id, v.curve);
    });
}

// What the check found the run's course to be, whatever it became.
void cStore::KeepCurve(const std::string& id, const sRunCurve& curve) {
    if (curve.points.empty()) return;
    Exec("INSERT INTO curves (id, curve) VALUES ($1, $2) ON CONFLICT (id) DO UPDATE SET curve = excluded.curve",
         {sValue::Text(id), sValue::Blob(EncodeCurve(curve))});
}

// The name's best, should this listed run be it: more points, or as many and
// sent earlier. best holds visible runs only.
void cStore::KeepIfBest(const std::string& id) {
    // The insert handles a name's first entry and the conflict branch a better one. Against a best
    // of 500 with seq 8, a 500 with seq 12 changes nothing, while a 500 with seq 5 replaces it.
    Exec(std::string("INSERT INTO best (name_key, total, seq) SELECT name_key, total, seq FROM runs "
                     "WHERE id = $1 AND status = 'listed' AND") + kVisible + " "
         "ON CONFLICT (name_key) DO UPDATE SET total = excluded.total, seq = excluded.seq "
         "WHERE excluded.total > best.total OR (excluded.total = best.total AND excluded.seq < best.seq)",
         {sValue::Text(id)});
}

// Works the entry out afresh, which is needed when a best run drops out, as KeepIfBest can only
// improve an entry. Deleting first leaves no row for a name without a visible listed run. The
// caller's transaction keeps readers from seeing the gap.
void cStore::RefreshBest(const std::string& nameKey) {
    Exec("DELETE FROM best WHERE name_key = $1", {sValue::Text(nameKey)});
    Exec(std::string("INSERT INTO best (name_key, total, seq) SELECT name_key, total, seq FROM runs "
                     "WHERE name_key = $1 AND status = 'listed' AND") + kVisible + " ORDER BY total DESC, seq LIMIT 1",
         {sValue::Text(nameKey)});
}

namespace {

std::string BandsIn(std::size_t count) {
    std::string sql;
    for (std::size_t i = 0; i < count; ++i) sql += (i ? ", $" : "$") + std::to_string(i + 1);
    return sql;
}

}  // namespace

std::vector<sCopyMatch> cStore::FindPlays(const sPlay& play, std::int64_t seq) {
    std::vector<sCopyMatch> matches;
    const std::vector<std::int64_t> bands = CopyBands(play);
    if (bands.empty()) return matches;
    // One statement for any number of keys: the rest stand at -1, which no key is.
    std::vector<sValue> params;
    for (std::int64_t b : bands) params.push_back(sValue::Int(b));
    params.resize(static_cast<std::size_t>(kCopyBands), sValue::Int(-1));
    params.push_back(sValue::Int(seq));
    static const std::string sql = "SELECT DISTINCT plays.seq, plays.id, plays.key_hash, plays.features FROM play_bands "
                                   "JOIN plays ON plays.seq = play_bands.seq WHERE play_bands.band IN (" +
                                   BandsIn(kCopyBands) + ") AND play_bands.seq <> $" +
                                   std::to_string(kCopyBands + 1) + " ORDER BY plays.seq LIMIT " +
                                   std::to_string(kMostCopyCandidates);
    for (const tRow& row : Exec(sql, params)) {
        sPlay other;
        if (!DecodePlay(Text(row[3]), other)) continue;
        const double similarity = PlaySimilarity(play, other);
        if (similarity < kCopyThreshold) continue;
        matches.push_back(sCopyMatch{Int(row[0]), Text(row[1]), Text(row[2]), similarity});
    }
    return matches;
}

void cStore::ForgetPlay(std::int64_t seq) {
    const std::vector<tRow> rows = Exec("SELECT features FROM plays WHERE seq = $1", {sValue::Int(seq)});
    sPlay play;
    if (!rows.empty() && DecodePlay(Text(rows[0][0]), play)) {
        for (std::int64_t band : CopyBands(play))
            Exec("DELETE FROM play_bands WHERE band = $1 AND seq = $2", {sValue::Int(band), sValue::Int(seq)});
    }
    Exec("DELETE FROM plays WHERE seq = $1", {sValue::Int(seq)});
}

sFinishedRun cStore::FinishRun(const sClaim& claim, const sCheckOutcome& o, std::int64_t now) {
    const std::string& id = claim.id;
    return InTransaction(true, [&] {
        sFinishedRun done;
        sCheckOutcome& verdict = done.verdict;
        verdict = o;
        std::string sameAs;
        const std::vector<tRow> mine =
            Exec("SELECT seq, key_hash FROM runs WHERE id = $1 AND status = 'pending' AND lease_token = $2",
                 {sValue::Text(id), sValue::Text(claim.token)});
        if (mine.empty()) {
            done.late = true;
            return done;
        }
        const std::int64_t seq = Int(mine[0][0]);
        const std::string key = Text(mine[0][1]);
        // Whose play it is goes by when the board received each run, whichever
        // check ends first: a later run of the same play is the other's copy.
        std::vector<sCopyMatch> later;
        const bool compared = verdict.listed && verdict.total >= kCopyFloor && !verdict.play.features.empty();
        const sPlay play = verdict.play;
        if (compared) {
            LockCopies();
            for (const sCopyMatch& m : FindPlays(play, seq)) {
                if (m.seq > seq) {
                    later.push_back(m);
                } else if (verdict.listed) {
                    // The earliest, since they come in order.
                    const bool same = m.key == key;
                    if (same) sameAs = m.id;
                    verdict = Refused(same ? eRunRefusal::kSameRun : eRunRefusal::kAnotherPlayer, sameAs);
                }
            }
        }
        const std::vector<tRow> finished = Exec(
            "UPDATE runs SET status = $2, refusal = $3, refusal_detail = $4, total = $5, cleared = $6, level = $7, "
            "checked = $8, same_as = NULLIF($9, '') "
            "WHERE id = $1 AND status = 'pending' AND lease_token = $10 RETURNING id",
            {sValue::Text(id), sValue::Text(verdict.listed ? "listed" : "refused"),
             sValue::Text(verdict.listed ? "" : RefusalToken(verdict.refusal)),
             sValue::Text(verdict.listed ? "" : verdict.detail), sValue::Int(verdict.total),
             sValue::Int(verdict.cleared), sValue::Int(verdict.level), sValue::Int(now), sValue::Text(sameAs),
             sValue::Text(claim.token)});
        done.late = finished.empty();
        if (!done.late && !verdict.listed) KeepRefusedBytes(id);
        if (!done.late) KeepCurve(id, o.curve);
        if (done.late || !verdict.listed) return done;
        if (compared) {
            Exec("INSERT INTO plays (seq, id, key_hash, features) VALUES ($1, $2, $3, $4)",
                 {sValue::Int(seq), sValue::Text(id), sValue::Text(key), sValue::Blob(EncodePlay(play))});
            for (std::int64_t band : CopyBands(play))
                Exec("INSERT INTO play_bands (band, seq) VALUES ($1, $2)", {sValue::Int(band), sValue::Int(seq)});
            // Runs of this play received after this one and listed first are its copies.
            for (const sCopyMatch& m : later) {
                const bool same = m.key == key;
                const std::vector<tRow> demoted = Exec(
                    "UPDATE runs SET status = 'refused', refusal = $2, refusal_detail = $3, same_as = NULLIF($4, '') "
                    "WHERE seq = $1 AND status = 'listed' RETURNING name_key",
                    {sValue::Int(m.seq), sValue::Text(RefusalToken(same ? eRunRefusal::kSameRun : eRunRefusal::kAnotherPlayer)),
                     sValue::Text(same ? id : std::string()), sValue::Text(same ? id : std::string())});
                ForgetPlay(m.seq);
                if (!demoted.empty()) RefreshBest(Text(demoted[0][0]));
            }
        }
        KeepIfBest(id);
        return done;
    });
}

long cStore::DropRefusedReplays(std::int64_t before) {
    return InTransaction(true, [&] {
        long dropped = 0;
        for (const tRow& row : Exec("SELECT id, address, bytes FROM refused_kept WHERE checked < $1 "
                                    "ORDER BY checked, seq",
                                    {sValue::Int(before)})) {
            DropKeptBytes(Text(row[0]), Text(row[1]), Int(row[2]));
            ++dropped;
        }
        // Refused before their bytes were counted (none once the schema has the room).
        dropped += static_cast<long>(
            Exec("DELETE FROM replays WHERE id IN (SELECT id FROM runs WHERE status = 'refused' AND checked < $1) "
                 "RETURNING id",
                 {sValue::Int(before)})
                .size());
        return dropped;
    });
}

std::int64_t cStore::KeptBytes(const std::string& address) {
    const std::vector<tRow> rows =
        Exec("SELECT bytes FROM refused_bytes WHERE address = $1", {sValue::Text(address)});
    return rows.empty() ? 0 : Int(rows[0][0]);
}

void cStore::AddKeptBytes(const std::string& address, std::int64_t bytes) {
    for (const std::string& row : {address, std::string(kAllAddresses)}) {
        Exec("INSERT INTO refused_bytes (address, bytes) VALUES ($1, $2) "
             "ON CONFLICT (address) DO UPDATE SET bytes = refused_bytes.bytes + excluded.bytes",
             {sValue::Text(row), sValue::Int(bytes)});
    }
}

void cStore::DropKeptBytes(const std::string& id, const std::string& address, std::int64_t bytes) {
    Exec("DELETE FROM replays WHERE id = $1", {sValue::Text(id)});
    Exec("DELETE FROM refused_kept WHERE id = $1", {sValue::Text(id)});
    AddKeptBytes(address, -bytes);
}

void cStore::KeepRefusedBytes(const std::string& id) {
    const std::vector<tRow> run =
        Exec("INSERT INTO refused_kept (id, address, bytes, checked, seq) SELECT id, address, size, checked, seq "
             "FROM runs WHERE id = $1 AND status = 'refused' AND EXISTS (SELECT 1 FROM replays p WHERE p.id = runs.id) "
             "ON CONFLICT DO NOTHING RETURNING address, bytes",
             {sValue::Text(id)});
    if (run.empty()) return;
    const std::string address = Text(run[0][0]);
    AddKeptBytes(address, Int(run[0][1]));
    // Beyond the room, the oldest verdicts' bytes go first: the address's own, then anyone's.
    const struct {
        bool one;
        std::int64_t room;
    } rooms[] = {{true, RefusedRoomPerAddress()}, {false, RefusedRoomInAll()}};
    for (const auto& r : rooms) {
        const std::string counted = r.one ? address : std::string(kAllAddresses);
        for (std::int64_t kept = KeptBytes(counted); kept > r.room;) {
            const std::vector<tRow> oldest =
                r.one ? Exec("SELECT id, address, bytes FROM refused_kept WHERE address = $1 "
                             "ORDER BY checked, seq LIMIT 32",
                             {sValue::Text(address)})
                      : Exec("SELECT id, address, bytes FROM refused_kept ORDER BY checked, seq LIMIT 32", {});
            if (oldest.empty()) break;
            for (const tRow& row : oldest) {
                if (kept <= r.room) break;
                DropKeptBytes(Text(row[0]), Text(row[1]), Int(row[2]));
                kept -= Int(row[2]);
            }
        }
    }
}

// Sets the lease to end that many seconds from the database's present time, keeping the token. If
// the run is finished or has been claimed anew, nothing happens and the caller isn't told.
void cStore::Postpone(const sClaim& claim, std::int64_t seconds) {
    InTransaction(true, [&] {
        const std::vector<tRow> clock = Exec(NowSql(), {});
        if (clock.empty() || clock[0].empty()) return;
        Exec("UPDATE runs SET lease_until = $2 WHERE id = $1 AND status = 'pending' AND lease_token = $3",
             {sValue::Text(claim.id), sValue::Int(Int(clock[0][0]) + seconds), sValue::Text(claim.token)});
    });
}

// Covers the leases of all pending runs, whoever holds them. Tokens stay in place, so a worker
// still checking can deliver its result until the run is claimed again.
void cStore::ReleaseLeases() {
    InTransaction(true, [&] { Exec("UPDATE runs SET lease_until = 0 WHERE status = 'pending'", {}); });
}

// The byte count sums the sizes recorded in runs, so it includes replays that have since been
// dropped.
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

// Unlike Batch this leaves inBatch_ alone, so outside a batch f should run plain statements: a
// store method called in it would try to begin a second transaction.
void cStore::Atomically(bool write, const std::function<void()>& f) { InTransaction(write, f); }

// rfind with position 0 can match only at the start, so it is a prefix test.
bool IsPostgresUrl(const std::string& url) {
    return url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0;
}

std::unique_ptr<cStore> OpenStore(const std::string& url, std::string& error, bool existing) {
    std::unique_ptr<cStore> store;
    if (url.rfind("sqlite:", 0) == 0 && url.size() > 7) {
        store = OpenSqliteStore(url.substr(7), error, !existing);
    } else if (IsPostgresUrl(url)) {
        store = OpenPostgresStore(url, error);
    } else {
        error = "the database is sqlite:PATH or postgresql://...";
        return nullptr;
    }
    if (store && existing && !store->HasSchema()) {
        error = "no board store at " + url;
        return nullptr;
    }
    if (!store && existing && url.rfind("sqlite:", 0) == 0 && access(url.c_str() + 7, F_OK) != 0)
        error = "no board store at " + url;
    return store;
}

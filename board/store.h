// The board's store: runs, the names their keys hold, and the schema's version.
// One object per thread (a connection is not shared); the SQL and the schema
// are the same for both back ends, written with $1-style parameters; a back
// end gives only its column types.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/request.h"
#include "board/verdict.h"
#include "base/random.h"

struct sRunRecord {
    std::string id;
    std::string name;
    std::string status;  // "pending", "listed" or "refused"
    eRunRefusal refusal = eRunRefusal::kNone;  // refused: why (board/verdict.h)
    std::string refusalDetail;
    long total = 0;
    int cleared = 0;
    int level = 0;
    int seconds = 0;
    std::int64_t submitted = 0;  // unix seconds
    std::int64_t seq = 0;        // order of arrival: the earlier wins a tie
    int rank = 0;                // on the board (a listed run only)
    bool live = false;           // sent with a start the board handed out, in its time (board/daily.h)
    std::string dailyDay;        // the day's run of that day ("" for none)
    bool dailyRanked = false;    // the key's ranked attempt of that day
};

struct sSubmission {
    std::string name;
    std::string keyHash;
    std::string replayHash;
    std::string replay;
    int seconds = 0;
    std::int64_t now = 0;
    std::string address;  // the sender's (board/queue.h)
    // The start the game was handed (board/daily.h), "" for none; what the
    // replay says of its start and its recorded time.
    std::string startToken;
    sRandomState startRandom = {};
    std::int64_t recordedMs = 0;
};

// A start handed out: for the day's run (day set) or an ordinary game.
struct sStartGiven {
    std::string token;
    std::string day;
    bool ranked = false;
    std::string state;  // saves/daily_start.h text; "" for an ordinary game
};

struct sDailyDay {
    std::string day;
    long entries = 0;
    sRunRecord winner;
};

enum class eSubmit {
    kNew, kAgain, kNameTaken, kReplayTaken, kKeyQueueFull, kAddressQueueFull, kTooManyNames,
    // The address's replays of the last day fill its room (board/queue.h).
    kAddressRoomFull,
    // A run sent with a start (board/daily.h): the start is not this key's, or
    // was sent with another run; a day's run from another start, late or slowed.
    kStartUnknown, kStartUsed, kNotTodaysStart, kLate, kSlower, kBeforeStart
};

struct sClaim {
    std::string id;
    std::string replay;
    std::string token;  // the lease's holder (board/lease.h)
};

// A listed run whose play is like another's.
struct sCopyMatch {
    std::int64_t seq = 0;
    std::string id;
    std::string key;
    double similarity = 0;
};

struct sFinishedRun {
    bool late = false;      // the lease was another's: nothing changed
    sCheckOutcome verdict;  // what the run became
};

struct sStoreStats {
    long runs = 0;
    long pending = 0;
    long listed = 0;
    long refused = 0;
    long replayBytes = 0;
};

// A parameter or a field: text, a whole number, bytes, or NULL.
struct sValue {
    enum eKind { kText, kInt, kBlob, kNull } kind = kNull;
    std::string text;
    std::int64_t number = 0;
    static sValue Text(std::string t) { sValue v; v.kind = kText; v.text = std::move(t); return v; }
    static sValue Int(std::int64_t n) { sValue v; v.kind = kInt; v.number = n; return v; }
    static sValue Blob(std::string b) { sValue v; v.kind = kBlob; v.text = std::move(b); return v; }
};
using tRow = std::vector<sValue>;

class cStore {
public:
    virtual ~cStore() = default;

    // Creates or brings the schema up to date; false with a message on failure.
    bool Migrate(std::string& error);
    // True when a board made this store's schema.
    bool HasSchema();
    // Stores a run, or finds the one this key sent with the same replay.
    eSubmit Submit(const sSubmission& run, std::string& id);
    bool GetRun(const std::string& id, sRunRecord& run);
    // Newest first.
    std::vector<sRunRecord> RunsByName(const std::string& name, int limit, int offset = 0);
    // since: only runs received at or after it (unix seconds) count; 0 for all time.
    std::vector<sRunRecord> Board(int limit, int offset, std::int64_t since = 0);
    // The name's best (since, as Board) with the two names above and below it,
    // ranked; empty when the name has no listed run then.
    std::vector<sRunRecord> Around(const std::string& name, std::int64_t since);
    // A run's replay as the asker (its key's hash, "" for none) may have it.
    enum class eReplay { kServed, kNone, kGone, kNotYours };
    eReplay Replay(const std::string& id, const std::string& keyHash, std::string& bytes);
    // The run's curve as its check found it (board/run_curve.h); false when it
    // has none, or what is kept does not read as one.
    bool Curve(const std::string& id, sRunCurve& curve);
    // Takes the next pending run whose lease ran out (board/queue.h), leasing it
    // for leaseUntil - now seconds of the database's clock (board/lease.h).
    bool Claim(std::int64_t now, std::int64_t leaseUntil, sClaim& claim);
    // A run's verdict as it is (the store's own tests and benchmark fill stores with it).
    void Finish(const std::string& id, const sCheckOutcome& verdict, std::int64_t now);
    // Finishes a checked run as its verdict says, unless its play is that of
    // a listed run received before it (board/copies.h): the verdict it was
    // given. A listed run of the same play received after it is refused then.
    // Only the lease's holder finishes it: a late result changes nothing (late).
    sFinishedRun FinishRun(const sClaim& claim, const sCheckOutcome& outcome, std::int64_t now);
    // Deletes the replay bytes of runs refused before the given time; how many.
    long DropRefusedReplays(std::int64_t before);
    // A run whose check could not start stays pending, free to claim again in seconds.
    void Postpone(const sClaim& claim, std::int64_t seconds);
    // Every pending run free to claim: for a store no other process checks from.
    void ReleaseLeases();
    sStoreStats Stats();
    // The day's run and live starts (board/store_daily.cpp). A start for the
    // key: the day's (the key's first of the day ranked) or an ordinary game's.
    sStartGiven GiveStart(const std::string& keyHash, bool daily, std::int64_t now);
    // The day's board: each name's ranked run of that day, best first.
    std::vector<sRunRecord> DailyBoard(const std::string& day, int limit, int offset);
    std::vector<sRunRecord> DailyAround(const std::string& day, const std::string& name);
    // Days with ranked runs, the latest first, each with its winner.
    std::vector<sDailyDay> DailyDays(int limit, int offset);
    // While its day lasts a day's run is watched only by a key that made that
    // day's ranked attempt (its run arrived, or its time is up).
    bool MayWatch(const std::string& id, const std::string& keyHash, std::int64_t now);
    // Ordinary and practice starts issued before the time; how many.
    long DropOldStarts(std::int64_t before);
    // With it on, only live runs are ranked (--ranked-live-only); for the process.
    static void SetRankedLiveOnly(bool on);
    static bool RankedLiveOnly();

    // Runs f in one transaction, every call of the store in it joining that one:
    // for filling a store in bulk (the benchmark).
    void Batch(const std::function<void()>& f);

    // For the admin commands and the metrics (board/admin.cpp, board/metrics.cpp):
    // f runs in one transaction, its statements through Query.
    void Atomically(bool write, const std::function<void()>& f);
    std::vector<tRow> Query(const std::string& sql, const std::vector<sValue>& params) { return Exec(sql, params); }
    // The name's best visible listed run in best again, after a hide or a show;
    // inside Atomically.
    void RefreshBest(const std::string& nameKey);
    // The listed runs (but the one of seq) whose play is like this one, in
    // order of arrival: the copy index's look-up (the benchmark's, inside Batch).
    std::vector<sCopyMatch> FindPlays(const sPlay& play, std::int64_t seq);

protected:
    // The back end's part. Exec throws std::runtime_error on failure.
    virtual void Begin(bool write) = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual std::vector<tRow> Exec(const std::string& sql, const std::vector<sValue>& params) = 0;
    enum class eColumn { kSeq, kInt, kBlob };
    // "INTEGER PRIMARY KEY AUTOINCREMENT" or "BIGSERIAL PRIMARY KEY"; the type of a whole number; of bytes.
    virtual std::string ColumnType(eColumn kind) = 0;
    virtual void LockSchema() = 0;
    // Held to the end of the transaction: one run at a time is compared with
    // the listed plays and joins them.
    virtual void LockCopies() = 0;
    // The oldest pending run free to claim ($1: now), locked for this transaction: its id.
    virtual std::string ClaimSql() = 0;
    // The database's clock in unix seconds, as one row of one field.
    virtual std::string NowSql() = 0;
    int Rank(const sRunRecord& run);

private:
    template <typename F> auto InTransaction(bool write, F&& f) -> decltype(f());
    std::vector<std::vector<std::string>> Schema();
    // Each name's look by this board's rule, when the store's were made by another (board/names.cpp).
    void RelookNames();
    void KeepIfBest(const std::string& id);
    void KeepCurve(const std::string& id, const sRunCurve& curve);
    void ForgetPlay(std::int64_t seq);
    // Board without its own transaction.
    std::vector<sRunRecord> BoardPage(int limit, int offset, std::int64_t since);
    // A refused run's bytes counted as kept, the oldest of its address's and of
    // all dropped beyond the room (board/queue.h); inside a transaction.
    void KeepRefusedBytes(const std::string& id);
    void DropKeptBytes(const std::string& id, const std::string& address, std::int64_t bytes);
    void AddKeptBytes(const std::string& address, std::int64_t bytes);
    std::int64_t KeptBytes(const std::string& address);
    eSubmit SubmitOnce(const sSubmission& run, std::string& id);
    // The start a run was sent with, checked (kNew: fine; live, day and ranked filled).
    eSubmit CheckStart(const sSubmission& run, bool& live, std::string& day, bool& ranked);
    // The board's secret the day's starts come from, made on first use.
    const std::string& DailySecret();
    // DailyBoard without its own transaction.
    std::vector<sRunRecord> DailyPage(const std::string& day, int limit, int offset);
    std::string secret_;
    bool inBatch_ = false;
};

// "sqlite:PATH" or a libpq URI (postgresql://... or postgres://...).
// nullptr with a message when the store cannot be opened. With existing, only
// a store a board made: a missing one is neither created nor taken for empty.
std::unique_ptr<cStore> OpenStore(const std::string& url, std::string& error, bool existing = false);
bool IsPostgresUrl(const std::string& url);

std::unique_ptr<cStore> OpenSqliteStore(const std::string& path, std::string& error, bool create = true);
std::unique_ptr<cStore> OpenPostgresStore(const std::string& uri, std::string& error);

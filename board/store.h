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
};

struct sSubmission {
    std::string name;
    std::string keyHash;
    std::string replayHash;
    std::string replay;
    int seconds = 0;
    std::int64_t now = 0;
    std::string address;  // the sender's (board/queue.h)
};

enum class eSubmit { kNew, kAgain, kNameTaken, kReplayTaken, kKeyQueueFull, kAddressQueueFull, kTooManyNames };

struct sClaim {
    std::string id;
    std::string replay;
    std::string token;  // the lease's holder (board/lease.h)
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
    bool Replay(const std::string& id, std::string& bytes);
    // Takes the next pending run whose lease ran out (board/queue.h), leasing it
    // for leaseUntil - now seconds of the database's clock (board/lease.h).
    bool Claim(std::int64_t now, std::int64_t leaseUntil, sClaim& claim);
    // A run's verdict as it is (the store's own tests and benchmark fill stores with it).
    void Finish(const std::string& id, const sCheckOutcome& verdict, std::int64_t now);
    // Finishes a checked run as its verdict says, unless its opening is that
    // of another listed run (board/fingerprint.h): the verdict it was given.
    // Only the lease's holder finishes it: a late result changes nothing (late).
    sFinishedRun FinishRun(const sClaim& claim, const sCheckOutcome& outcome, std::int64_t now);
    // Deletes the replay bytes of runs refused before the given time; how many.
    long DropRefusedReplays(std::int64_t before);
    // A run whose check could not start stays pending, free to claim again in seconds.
    void Postpone(const sClaim& claim, std::int64_t seconds);
    // Every pending run free to claim: for a store no other process checks from.
    void ReleaseLeases();
    sStoreStats Stats();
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
    // The oldest pending run free to claim ($1: now), locked for this transaction: its id.
    virtual std::string ClaimSql() = 0;
    // The database's clock in unix seconds, as one row of one field.
    virtual std::string NowSql() = 0;
    int Rank(const sRunRecord& run);

private:
    template <typename F> auto InTransaction(bool write, F&& f) -> decltype(f());
    std::vector<std::vector<std::string>> Schema();
    void KeepIfBest(const std::string& id);
    // Board without its own transaction.
    std::vector<sRunRecord> BoardPage(int limit, int offset, std::int64_t since);
    // A refused run's bytes counted as kept, the oldest of its address's and of
    // all dropped beyond the room (board/queue.h); inside a transaction.
    void KeepRefusedBytes(const std::string& id);
    void DropKeptBytes(const std::string& id, const std::string& address, std::int64_t bytes);
    void AddKeptBytes(const std::string& address, std::int64_t bytes);
    std::int64_t KeptBytes(const std::string& address);
    bool inBatch_ = false;
};

// "sqlite:PATH" or a libpq URI (postgresql://... or postgres://...).
// nullptr with a message when the store cannot be opened. With existing, only
// a store a board made: a missing one is neither created nor taken for empty.
std::unique_ptr<cStore> OpenStore(const std::string& url, std::string& error, bool existing = false);
bool IsPostgresUrl(const std::string& url);

std::unique_ptr<cStore> OpenSqliteStore(const std::string& path, std::string& error, bool create = true);
std::unique_ptr<cStore> OpenPostgresStore(const std::string& uri, std::string& error);

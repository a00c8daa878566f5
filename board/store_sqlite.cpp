// The embedded store: one file, write-ahead log, writers wait their turn.
#include <sqlite3.h>

#include <map>
#include <stdexcept>

#include "board/queue.h"
#include "board/store.h"

namespace {

// Owns one connection and the statements compiled on it. InTransaction in the base class calls
// Begin, then Commit or Rollback, around queries that go through Exec; a SQL text is compiled at
// its first use and kept until the store goes.
class cSqliteStore : public cStore {
public:
    explicit cSqliteStore(sqlite3* db) : db_(db) {}
    ~cSqliteStore() override {
        // Statements go before the connection: sqlite3_close answers SQLITE_BUSY while one is
        // left, and the connection would stay open.
        for (auto& s : statements_) sqlite3_finalize(s.second);
        sqlite3_close(db_);
    }

protected:
    // A writer takes the write lock at once. After a plain BEGIN and a read, its first write could
    // fail with SQLITE_BUSY, without waiting, if another writer had committed in between.
    void Begin(bool write) override { Run(write ? "BEGIN IMMEDIATE" : "BEGIN"); }
    void Commit() override { Run("COMMIT"); }
    // The result is ignored: InTransaction calls this while handling an exception, and a throw
    // here would hide the first error. After some errors SQLite has already rolled back by itself,
    // and ROLLBACK then fails.
    void Rollback() override { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }
    void LockSchema() override {}  // BEGIN IMMEDIATE holds the write lock already
    void LockCopies() override {}
    std::string ClaimSql() override {
        return FairClaimSql("");
    }
    // strftime gives text; without the cast the value would come back as kText, which
    // store_sql::Int reads as 0.
    std::string NowSql() override { return "SELECT CAST(strftime('%s', 'now') AS INTEGER)"; }
    std::string ColumnType(eColumn kind) override {
        switch (kind) {
            case eColumn::kSeq: return "INTEGER PRIMARY KEY AUTOINCREMENT";
            case eColumn::kInt: return "INTEGER";
            case eColumn::kBlob: return "BLOB";
        }
        return "";
    }

    std::vector<tRow> Exec(const std::string& sql, const std::vector<sValue>& params) override {
        sqlite3_stmt* stmt = Prepare(sql);
        sqlite3_reset(stmt);
        // A reset keeps the old bindings, so a parameter missing from params would silently take
        // its value from the last call.
        sqlite3_clear_bindings(stmt);
        for (std::size_t i = 0; i < params.size(); ++i) {
            const int at = static_cast<int>(i + 1);
            const sValue& p = params[i];
            int rc = SQLITE_OK;
            switch (p.kind) {
                case sValue::kText:
                    rc = sqlite3_bind_text(stmt, at, p.text.data(), static_cast<int>(p.text.size()), SQLITE_TRANSIENT);
                    break;
                case sValue::kBlob:
                    rc = sqlite3_bind_blob(stmt, at, p.text.data(), static_cast<int>(p.text.size()), SQLITE_TRANSIENT);
                    break;
                case sValue::kInt: rc = sqlite3_bind_int64(stmt, at, p.number); break;
                case sValue::kNull: rc = sqlite3_bind_null(stmt, at); break;
            }
            if (rc != SQLITE_OK) Fail("bind");
        }
        std::vector<tRow> rows;
        for (;;) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) {
                // The statement stays cached, so it is reset before the throw rather than left
                // mid-run. The reset reports the step's error again, so Fail still reads the right
                // message.
                sqlite3_reset(stmt);
                Fail("step");
            }
            tRow row(static_cast<std::size_t>(sqlite3_column_count(stmt)));
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                sValue& v = row[static_cast<std::size_t>(c)];
                switch (sqlite3_column_type(stmt, c)) {
                    case SQLITE_INTEGER: v = sValue::Int(sqlite3_column_int64(stmt, c)); break;
                    case SQLITE_NULL: v = sValue(); break;
                    case SQLITE_BLOB: {
                        // A blob of no bytes comes back as a null pointer, which must not reach
                        // the std::string constructor.
                        const void* b = sqlite3_column_blob(stmt, c);
                        const int n = sqlite3_column_bytes(stmt, c);
                        v = sValue::Blob(b ? std::string(static_cast<const char*>(b), static_cast<std::size_t>(n))
                                           : std::string());
                        break;
                    }
                    // Text and floating-point values both end here: sqlite3_column_text turns a
                    // REAL into text, so the byte count is asked for after it.
                    default: {
                        const unsigned char* t = sqlite3_column_text(stmt, c);
                        const int n = sqlite3_column_bytes(stmt, c);
                        v = sValue::Text(t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(n))
                                           : std::string());
                    }
                }
            }
            rows.push_back(std::move(row));
        }
        sqlite3_reset(stmt);
        return rows;
    }

private:
    void Run(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(sql);
    }
    [[noreturn]] void Fail(const std::string& what) {
        throw std::runtime_error("sqlite " + what + ": " + sqlite3_errmsg(db_));
    }
    // The map owns what this returns, so callers reset a statement but never finalize it. The key
    // is the SQL as given: "id = $1" is looked up in that form and compiled as "id = ?1". Each $
    // is replaced, even inside a quoted literal, and only the first statement of a text is
    // compiled. Values belong in params, as each new text adds an entry.
    sqlite3_stmt* Prepare(const std::string& sql) {
        auto found = statements_.find(sql);
        if (found != statements_.end()) return found->second;
        // $N parameters are ?N to SQLite.
        std::string text = sql;
        for (char& c : text)
            if (c == '$') c = '?';
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, text.c_str(), -1, &stmt, nullptr) != SQLITE_OK) Fail("prepare");
        statements_[sql] = stmt;
        return stmt;
    }

    sqlite3* db_;
    std::map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace

std::unique_ptr<cStore> OpenSqliteStore(const std::string& path, std::string& error, bool create) {
    sqlite3* db = nullptr;
    // NOMUTEX leaves out SQLite's lock on the connection, so a store must not be used by two
    // threads at once.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 10000);
    // Only a board's own store, when it must be there: any other file stays as it was.
    if (!create) {
        sqlite3_stmt* stmt = nullptr;
        // Opening does not read the file, so one that is no database fails only here, in the
        // prepare, and counts as not found. The test comes before the setup because changing to
        // WAL writes to the file.
        const bool found =
            sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE name = 'board_schema'", -1, &stmt, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW;
        sqlite3_finalize(stmt);
        if (!found) {
            error = "no board store at sqlite:" + path;
            sqlite3_close(db);
            return nullptr;
        }
    }
    // A 202 is sent once the run is on disk: full sync of the write-ahead log.
    const char* setup = "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;";
    char* message = nullptr;
    if (sqlite3_exec(db, setup, nullptr, nullptr, &message) != SQLITE_OK) {
        error = "cannot set up " + path + ": " + (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
        return nullptr;
    }
    return std::make_unique<cSqliteStore>(db);
}

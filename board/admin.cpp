/*
 * Parses an operator's command line, then either copies a SQLite store to a file or opens the
 * store and hides, shows, frees or lists entries. RunAdmin checks words, options and reason before
 * any store is opened, so a usage error changes nothing. Backup works on the database file itself
 * and leaves through its own path; the other commands get a store that has been opened and
 * migrated. Moderate makes its change, the refresh of the best runs and the audit entry in one
 * Atomically body. Exit status is 0 for done, 1 for a failure or nothing to act on, and 2 for
 * wrong usage.
 */
#include "board/admin.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "board/dates.h"
#include "board/ids.h"
#include "board/request.h"
#include "board/store.h"

namespace fs = std::filesystem;

namespace {

// In bytes, since it is compared with std::string::size(): text in two-byte UTF-8 letters reaches
// it at 250 letters.
const std::size_t kReasonLimit = 500;

void Usage(FILE* out) {
    std::fprintf(out,
                 "Usage: glowchain-board admin COMMAND [--database URL]\n"
                 "\n"
                 "  hide-name NAME --reason TEXT  take a name and all its runs off every board read\n"
                 "  show-name NAME                put a hidden name back\n"
                 "  hide-run ID --reason TEXT     take one run off (its replay is no longer served)\n"
                 "  show-run ID                   put a hidden run back\n"
                 "  list-hidden                   the hidden names and runs, with when and why\n"
                 "  forget-key NAME [--reason T]  free a name from its key: the next key to send takes it\n"
                 "  log                           every admin action, oldest first\n"
                 "  backup FILE                   a consistent copy of a SQLite store, made while it serves\n"
                 "\n"
                 "--database is the board's own (default sqlite:board.db).\n");
}

std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }
// A null or a number reads as empty text, so a row without a reason still prints all its columns.
std::string Text(const sValue& v) { return v.kind == sValue::kText || v.kind == sValue::kBlob ? v.text : ""; }
std::int64_t Int(const sValue& v) { return v.kind == sValue::kInt ? v.number : 0; }

// A reason is printed back on a terminal: printable text, of a reasonable length.
bool ValidReason(const std::string& reason) {
    if (reason.empty() || reason.size() > kReasonLimit) return false;
    // The bytes must be unsigned: as signed chars, those of UTF-8 letters would be negative and
    // fail the test against the space. Tabs and newlines are refused, which keeps a reason within
    // its one column and line in the listings.
    for (unsigned char c : reason)
        if (c < ' ' || c == 0x7f) return false;
    return true;
}

// Records the target as the operator typed it, not the key derived from a name. Call it inside the
// transaction of the change it describes.
void Audit(cStore& store, const std::string& action, const std::string& target, const std::string& reason) {
    store.Query("INSERT INTO audit (at, action, target, reason) VALUES ($1, $2, $3, $4)",
                {sValue::Int(Now()), sValue::Text(action), sValue::Text(target), sValue::Text(reason)});
}

// The sql must have $1 as its one parameter; value is bound to it, never pasted into the text.
bool Exists(cStore& store, const std::string& sql, const std::string& value) {
    return !store.Query(sql, {sValue::Text(value)}).empty();
}

// Best effort: a path that can't be opened or flushed is passed over silently. The flags let the
// same helper flush a file or, with O_DIRECTORY, a folder.
void SyncPath(const std::string& path, int flags) {
    const int fd = open(path.c_str(), flags | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// SQLite's online backup: a snapshot of the live file while its board goes on
// writing; written as a new file, checked, flushed, then renamed over FILE.
int Backup(const std::string& database, const std::string& file) {
    // 7 is the length of "sqlite:", so the bare prefix with no path is refused too, and
    // "sqlite:board.db" leaves "board.db" below.
    if (database.rfind("sqlite:", 0) != 0 || database.size() <= 7) {
        std::fprintf(stderr, "glowchain-board admin backup: only a SQLite store; for PostgreSQL use pg_dump\n");
        return 2;
    }
    const std::string source = database.substr(7);
    std::error_code ec;
    if (!fs::exists(source, ec)) {
        std::fprintf(stderr, "glowchain-board admin backup: no store at %s\n", source.c_str());
        return 1;
    }
    // Renaming over the live database or its -wal or -shm file would destroy the store. equivalent
    // compares the files, not the spelling, so another path or a link to one of them is caught; it
    // needs an existing file, hence the exists before it.
    for (const std::string& live : {source, source + "-wal", source + "-shm"}) {
        if (fs::exists(file, ec) && fs::equivalent(file, live, ec)) {
            std::fprintf(stderr, "glowchain-board admin backup: %s is the store itself\n", file.c_str());
            return 2;
        }
    }
    // Beside the target, so that both are on one file system and the rename can replace the old
    // backup in one step. A leftover from an interrupted backup is removed first, as O_EXCL would
    // fail on it.
    const std::string temp = file + ".partial";
    fs::remove(temp, ec);
    // Only the board's owner reads the copy: it holds the keys' hashes.
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "glowchain-board admin backup: cannot write %s\n", temp.c_str());
        return 1;
    }
    // The file was made only for its mode; SQLite takes an empty file as an empty database. It is
    // closed before SQLite opens it because closing any descriptor of a file drops the process's
    // POSIX locks on it, SQLite's included.
    close(fd);
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    std::string error;
    // Without SQLITE_OPEN_CREATE a source that vanished since the check above is an error, not a
    // new empty database. A failed open usually still leaves a handle, which carries the message
    // and must be closed.
    if (sqlite3_open_v2(source.c_str(), &src, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        error = src ? sqlite3_errmsg(src) : "out of memory";
    } else if (sqlite3_open_v2(temp.c_str(), &dst, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        error = dst ? sqlite3_errmsg(dst) : "out of memory";
    } else {
        sqlite3_busy_timeout(src, 10000);
        sqlite3_backup* backup = sqlite3_backup_init(dst, "main", src, "main");
        if (!backup) {
            error = sqlite3_errmsg(dst);
        } else {
            int rc = SQLITE_OK;
            // A step of -1 copies all remaining pages in one call, so success is SQLITE_DONE. Only
            // a busy or locked database is tried again: 600 tries with 50 ms between them add up
            // to 30 s of sleep at most.
            for (int tries = 0; tries < 600; ++tries) {
                rc = sqlite3_backup_step(backup, -1);
                if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            sqlite3_backup_finish(backup);
            if (rc != SQLITE_DONE) error = sqlite3_errstr(rc);
        }
        // A copy that stands on its own (no write-ahead log beside it), and reads whole.
        sqlite3_stmt* check = nullptr;
        if (error.empty() && sqlite3_exec(dst, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
            error = sqlite3_errmsg(dst);
        // A sound database answers with the single row "ok"; other text is a description of
        // damage. The else branch is for a check that could not run, and leaves an earlier error
        // as it was.
        if (error.empty() && sqlite3_prepare_v2(dst, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW) {
            const unsigned char* result = sqlite3_column_text(check, 0);
            if (!result || std::string(reinterpret_cast<const char*>(result)) != "ok") error = "the copy does not check";
        } else if (error.empty()) {
            error = sqlite3_errmsg(dst);
        }
        // Must come before the close: sqlite3_close refuses a connection with an open statement. A
        // null statement, when no check was prepared, is a no-op.
        sqlite3_finalize(check);
    }
    sqlite3_close(dst);
    sqlite3_close(src);
    if (error.empty()) {
        // Flushed before the rename, so that the final name does not come to stand for data not
        // yet on disk.
        SyncPath(temp, O_RDONLY);
        if (std::rename(temp.c_str(), file.c_str()) != 0) error = "cannot rename it to " + file;
    }
    // Any failure up to here leaves an older backup under the final name untouched.
    if (!error.empty()) {
        fs::remove(temp, ec);
        std::fprintf(stderr, "glowchain-board admin backup: %s\n", error.c_str());
        return 1;
    }
    // The rename itself is an entry in the folder, so the folder is flushed too. absolute is
    // needed because a bare "copy.db" has an empty parent path.
    const fs::path folder = fs::absolute(file, ec).parent_path();
    SyncPath(folder.string(), O_RDONLY | O_DIRECTORY);
    std::printf("backed up %s to %s\n", source.c_str(), file.c_str());
    return 0;
}

// Returns 2 for a malformed target before touching the store, 1 when there is nothing to act on,
// else 0. The early returns inside the body leave only the lambda, skipping the refresh and the
// audit entry: only real changes are logged.
int Moderate(cStore& store, const std::string& command, const std::string& target, const std::string& reason) {
    int status = 0;
    std::string said;
    const bool isName = command == "hide-name" || command == "show-name" || command == "forget-key";
    if (isName && !ValidBoardName(target)) {
        std::fprintf(stderr, "glowchain-board admin %s: not a board name\n", command.c_str());
        return 2;
    }
    if (!isName && !IsValidRunId(target)) {
        std::fprintf(stderr, "glowchain-board admin %s: not a run id\n", command.c_str());
        return 2;
    }
    // Name rows are looked up by the derived key, while messages and the audit keep the typed
    // form.
    const std::string key = isName ? NameKey(target) : target;
    store.Atomically(true, [&] {
        // Set anew inside the body, so that a body run again does not keep the status of an
        // earlier try.
        status = 0;
        if (command == "hide-name") {
            if (Exists(store, "SELECT 1 FROM hidden_names WHERE name_key = $1", key)) {
                // Hiding twice counts as success, and the first reason and time stay.
                said = target + " is hidden already";
                return;
            }
            store.Query("INSERT INTO hidden_names (name_key, name, reason, hidden_at) VALUES ($1, $2, $3, $4)",
                        {sValue::Text(key), sValue::Text(target), sValue::Text(reason), sValue::Int(Now())});
            said = "hid " + target;
        } else if (command == "show-name") {
            if (!Exists(store, "SELECT 1 FROM hidden_names WHERE name_key = $1", key)) {
                said = target + " is not hidden";
                status = 1;
                return;
            }
            store.Query("DELETE FROM hidden_names WHERE name_key = $1", {sValue::Text(key)});
            said = "showing " + target + " again";
        } else if (command == "hide-run") {
            if (!Exists(store, "SELECT 1 FROM runs WHERE id = $1", key)) {
                said = "no run " + target;
                status = 1;
                return;
            }
            if (Exists(store, "SELECT 1 FROM hidden_runs WHERE id = $1", key)) {
                said = "run " + target + " is hidden already";
                return;
            }
            store.Query("INSERT INTO hidden_runs (id, reason, hidden_at) VALUES ($1, $2, $3)",
                        {sValue::Text(key), sValue::Text(reason), sValue::Int(Now())});
            said = "hid run " + target;
        } else if (command == "show-run") {
            if (!Exists(store, "SELECT 1 FROM hidden_runs WHERE id = $1", key)) {
                said = "run " + target + " is not hidden";
                status = 1;
                return;
            }
            store.Query("DELETE FROM hidden_runs WHERE id = $1", {sValue::Text(key)});
            said = "showing run " + target + " again";
        } else {  // forget-key
            if (!Exists(store, "SELECT 1 FROM players WHERE name_key = $1", key)) {
                said = "no key holds " + target;
                status = 1;
                return;
            }
            store.Query("DELETE FROM players WHERE name_key = $1", {sValue::Text(key)});
            said = target + " is free for a new key";
        }
        // best holds visible runs only: the name's best again after a hide or show.
        if (isName) {
            store.RefreshBest(key);
        } else if (command == "hide-run" || command == "show-run") {
            // The refresh works by name, so the run's owner is looked up first. show-run checks
            // only hidden_runs, so there may be no such run, and then there is nothing to refresh.
            const std::vector<tRow> rows = store.Query("SELECT name_key FROM runs WHERE id = $1", {sValue::Text(key)});
            if (!rows.empty()) store.RefreshBest(rows[0][0].text);
        }
        Audit(store, command, target, reason);
    });
    // Printed after Atomically has returned: if it throws, RunAdmin reports the error and no
    // success is claimed.
    std::fprintf(status == 0 ? stdout : stderr, "%s\n", said.c_str());
    return status;
}

// Both lists are read in one Atomically body. Columns are tab-separated, with the first one
// telling names from runs.
int ListHidden(cStore& store) {
    store.Atomically(false, [&] {
        for (const tRow& row : store.Query("SELECT name, hidden_at, reason FROM hidden_names ORDER BY hidden_at, name", {}))
            std::printf("name\t%s\t%s\t%s\n", Text(row[0]).c_str(), UtcDate(Int(row[1])).c_str(), Text(row[2]).c_str());
        for (const tRow& row : store.Query("SELECT id, hidden_at, reason FROM hidden_runs ORDER BY hidden_at, id", {}))
            std::printf("run\t%s\t%s\t%s\n", Text(row[0]).c_str(), UtcDate(Int(row[1])).c_str(), Text(row[2]).c_str());
    });
    return 0;
}

// Ordered by seq, not by time, since at holds whole seconds and several actions can share one.
int PrintLog(cStore& store) {
    store.Atomically(false, [&] {
        for (const tRow& row : store.Query("SELECT at, action, target, reason FROM audit ORDER BY seq", {}))
            std::printf("%s\t%s\t%s\t%s\n", UtcDate(Int(row[0])).c_str(), Text(row[1]).c_str(), Text(row[2]).c_str(),
                        Text(row[3]).c_str());
    });
    return 0;
}

}  // namespace

int RunAdmin(int argc, char** argv) {
    std::string database = "sqlite:board.db";
    std::string reason;
    bool hasReason = false;
    std::vector<std::string> words;
    // Options may stand before, between or after the words, and the last of a repeated option
    // wins. One that lacks its value falls through to the "--" branch and is refused.
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            Usage(stdout);
            return 0;
        } else if (arg == "--database" && i + 1 < argc) {
            database = argv[++i];
        } else if (arg == "--reason" && i + 1 < argc) {
            reason = argv[++i];
            // Tells an empty --reason from none: show-name with --reason "" is refused below,
            // without the option it goes through.
            hasReason = true;
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "glowchain-board admin: unknown or incomplete option %s\n", arg.c_str());
            return 2;
        } else {
            words.push_back(arg);
        }
    }
    if (words.empty()) {
        Usage(stderr);
        return 2;
    }
    const std::string command = words[0];
    const bool takesTarget = command == "hide-name" || command == "show-name" || command == "hide-run" ||
                             command == "show-run" || command == "forget-key" || command == "backup";
    const bool alone = command == "list-hidden" || command == "log";
    // The command itself counts as a word: "hide-run ID" is two, "log" is one. An unquoted name
    // with a space makes three and is refused.
    if (!(takesTarget && words.size() == 2) && !(alone && words.size() == 1)) {
        std::fprintf(stderr, "glowchain-board admin: unknown command or wrong arguments: %s\n", command.c_str());
        Usage(stderr);
        return 2;
    }
    // Leaves before OpenStore, so a backup neither migrates the store nor adds an audit entry.
    if (command == "backup") return Backup(database, words[1]);
    const bool needsReason = command == "hide-name" || command == "hide-run";
    if ((needsReason || hasReason) && !ValidReason(reason)) {
        std::fprintf(stderr, "glowchain-board admin %s: --reason takes 1 to %zu printable characters%s\n",
                     command.c_str(), kReasonLimit, needsReason ? " and is needed here" : "");
        return 2;
    }
    std::string error;
    // A mistyped --database must not make a new, empty store and report success.
    std::unique_ptr<cStore> store = OpenStore(database, error, true);
    if (!store || !store->Migrate(error)) {
        std::fprintf(stderr, "glowchain-board admin: %s\n", error.c_str());
        return 1;
    }
    try {
        if (command == "list-hidden") return ListHidden(*store);
        if (command == "log") return PrintLog(*store);
        return Moderate(*store, command, words[1], reason);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "glowchain-board admin: %s\n", e.what());
        return 1;
    }
}

/*
 * Keeps the table of best results as a text file, one row a line, best first. A new result takes
 * one path: lock, read the table again, insert, cut to size, write the whole file anew, and run
 * the caller's follow-up before the lock is let go. Loading or printing the table starts without
 * the lock. One bad row makes the whole file count as damaged, so no part of a broken table is
 * taken over.
 */
#include "saves/scores.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <ostream>
#include <set>

#include "io/file_in.h"
#include "io/whole_number.h"
#include "saves/player_files.h"

namespace {

constexpr std::size_t kIdLimit = 40;

// True for an empty text too, which is why ParseRow tests for an empty id itself.
bool AllOf(const std::string& text, const char* allowed) {
    return text.find_first_not_of(allowed) == std::string::npos;
}

// A whole decimal number within the range of int; negative only where allowed.
bool ParseInt(const std::string& text, bool mayBeNegative, int& out) {
    long long value = 0;
    if (!ParseWholeNumber(text, mayBeNegative ? INT_MIN : 0, INT_MAX, value)) return false;
    out = static_cast<int>(value);
    return true;
}

// 2026-12-14T13:57:50Z
bool IsDate(const std::string& text) {
    static const char kShape[] = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != sizeof kShape - 1) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool digit = text[i] >= '0' && text[i] <= '9';
        if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return false;
    }
    return true;
}

bool ParseRow(const std::string& line, sScoreRow& row) {
    std::vector<std::string> fields;
    std::string::size_type at = 0;
    for (;;) {
        std::string::size_type space = line.find(' ', at);
        fields.push_back(line.substr(at, space == std::string::npos ? std::string::npos : space - at));
        // A seventh field is enough to refuse the line, so the rest of a long one is not split.
        if (space == std::string::npos || fields.size() > 6) break;
        at = space + 1;
    }
    if (fields.size() != 6) return false;
    if (!ParseInt(fields[0], true, row.total) || !ParseInt(fields[1], false, row.cleared) ||
        !ParseInt(fields[2], false, row.level) || !ParseInt(fields[3], false, row.seconds) || !IsDate(fields[4]))
        return false;
    // Files kept beside a row are named after its id: digits and dashes only.
    const std::string& id = fields[5];
    if (id.empty() || id.size() > kIdLimit || !AllOf(id, "0123456789-")) return false;
    row.date = fields[4];
    row.id = id;
    return true;
}

std::string TablePath(const std::string& folder) { return folder + "/" + kScoreFileName; }

// Reads the table under the caller's lock; false when it must not be written.
bool ReadForWriting(const std::string& path, ScoreTable& table, std::ostream& log) {
    table.clear();
    sPlayerFileLoad load = LoadPlayerFile(
        path, kScoreFileLimit, "scores",
        [&](const std::string& bytes) { return ParseScoreTable(bytes, table); }, log);
    // Whatever was not read whole must leave no rows behind, or they would be written into the new
    // file.
    if (!load.found) table.clear();
    return load.usable;
}

}  // namespace

PlayerFileRead ParseScoreTable(const std::string& bytes, ScoreTable& table) {
    table.clear();
    std::vector<std::string> lines;
    PlayerFileRead read = SplitPlayerFile(bytes, "scores", kScoreTableVersion, lines);
    if (read != PlayerFileRead::kOk) return read;
    std::set<std::string> ids;
    for (const std::string& line : lines) {
        sScoreRow row;
        // A row too many, a malformed one or a repeated id each condemn the file. Ids must be
        // unique because the files kept beside the rows are named after them.
        if (table.size() == kScoreTableRows || !ParseRow(line, row) || !ids.insert(row.id).second) {
            table.clear();
            return PlayerFileRead::kDamaged;
        }
        table.push_back(row);
    }
    // A table edited by hand may be out of order; equal results keep theirs.
    std::stable_sort(table.begin(), table.end(), RanksAbove);
    return PlayerFileRead::kOk;
}

std::string FormatScoreTable(const ScoreTable& table) {
    std::string out = "glowchain scores " + std::to_string(kScoreTableVersion) + "\n";
    for (const sScoreRow& row : table) {
        out += std::to_string(row.total) + " " + std::to_string(row.cleared) + " " + std::to_string(row.level) +
               " " + std::to_string(row.seconds) + " " + row.date + " " + row.id + "\n";
    }
    return out;
}

// Higher total first, then more cleared. Of two equal rows neither ranks above the other, the
// strict order that stable_sort and upper_bound require.
bool RanksAbove(const sScoreRow& a, const sScoreRow& b) {
    if (a.total != b.total) return a.total > b.total;
    return a.cleared > b.cleared;
}

int RankIn(const ScoreTable& table, int total, int cleared) {
    sScoreRow row;
    row.total = total;
    row.cleared = cleared;
    // Below every row it does not beat.
    auto at = std::upper_bound(table.begin(), table.end(), row, RanksAbove);
    int rank = static_cast<int>(at - table.begin()) + 1;
    return rank <= kScoreTableRows ? rank : 0;
}

// An equal result goes below those already there: totals 500, 300, 300, 100 and a new 300, cleared
// alike, give rank 4. On a full table a result too low goes in last, is popped again, returns 0
// and puts its own id in leftIds.
int InsertScore(ScoreTable& table, const sScoreRow& row, std::vector<std::string>& leftIds) {
    auto at = std::upper_bound(table.begin(), table.end(), row, RanksAbove);
    // Worked out before the insert, which invalidates at.
    int rank = static_cast<int>(at - table.begin()) + 1;
    table.insert(at, row);
    while (table.size() > static_cast<std::size_t>(kScoreTableRows)) {
        leftIds.push_back(table.back().id);
        table.pop_back();
    }
    return rank <= kScoreTableRows ? rank : 0;
}

std::string ScoreDate(std::int64_t utcSeconds) {
    std::time_t t = static_cast<std::time_t>(utcSeconds);
    std::tm utc{};
    // This text stands when gmtime_r fails or the year lies outside 0 to 9999.
    char text[32] = "1970-01-01T00:00:00Z";
    if (gmtime_r(&t, &utc) && utc.tm_year + 1900 >= 0 && utc.tm_year + 1900 <= 9999)
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// 2026-12-14T13:57:50Z and pid 4321 give 20261214135750-4321. Only digits and a dash occur, and
// even a pid of 19 digits makes 14 + 1 + 19 = 34 characters, within kIdLimit, so ParseRow takes
// the id back.
std::string ScoreRowId(std::int64_t utcSeconds, long pid) {
    std::string digits;
    for (char c : ScoreDate(utcSeconds))
        if (c >= '0' && c <= '9') digits += c;
    return digits + "-" + std::to_string(pid < 0 ? 0 : pid);
}

sScoreFile LoadScoreFile(const std::string& folder, std::ostream& log) {
    sScoreFile file;
    const std::string path = TablePath(folder);
    std::string bytes;
    // The common case, a whole table or none, needs no lock: writes are renames.
    FileInResult read = ReadFileIn(path, kScoreFileLimit, bytes);
    if (read == FileInResult::kMissing) {
        file.usable = true;
        return file;
    }
    if (read == FileInResult::kOk && ParseScoreTable(bytes, file.table) == PlayerFileRead::kOk) {
        file.usable = true;
        return file;
    }
    // What is neither missing nor whole is read again under the lock, because this reading may
    // move it aside, and another game may have replaced it since the first look.
    cFileLock lock(path);
    file.usable = ReadForWriting(path, file.table, log);
    return file;
}

// The row is merged into the table as it stands under the lock, so a row another game has just
// added is not overwritten. rank, saved and leftIds are filled in after the write has succeeded; a
// failed write thus names no rows as gone. saved with rank 0 means the table was written without
// this row.
sScoreOutcome RecordScore(const std::string& folder, const sScoreRow& row, std::ostream& log,
                          const WhileTableLocked& whileLocked) {
    sScoreOutcome outcome;
    outcome.id = row.id;
    const std::string path = TablePath(folder);
    if (!MakeFolders(folder)) {
        log << "scores: cannot make the folder " << folder << "; this result is not saved" << std::endl;
        return outcome;
    }
    cFileLock lock(path);
    if (!lock.Locked()) {
        log << "scores: cannot lock " << path << "; this result is not saved" << std::endl;
        return outcome;
    }
    RemoveStaleTemporaries(path);
    ScoreTable table;
    if (!ReadForWriting(path, table, log)) return outcome;
    std::vector<std::string> left;
    int rank = InsertScore(table, row, left);
    if (!WriteFileSafely(path, FormatScoreTable(table))) {
        log << "scores: cannot write " << path << "; this result is not saved" << std::endl;
        return outcome;
    }
    outcome.rank = rank;
    outcome.saved = true;
    outcome.leftIds = left;
    // The lock object lives until the return, so this still runs under it.
    if (whileLocked) whileLocked(outcome);
    return outcome;
}

void PrintScoreTable(const std::string& folder, std::ostream& out) {
    const std::string path = TablePath(folder);
    std::string bytes;
    ScoreTable table;
    FileInResult read = ReadFileIn(path, kScoreFileLimit, bytes);
    if (read == FileInResult::kMissing) {
        out << "No scores yet (" << path << ").\n";
        return;
    }
    if (read == FileInResult::kNotRegular) {
        out << path << " is not a regular file.\n";
        return;
    }
    // A read that failed for another reason is reported like damage.
    PlayerFileRead parsed = read == FileInResult::kOk ? ParseScoreTable(bytes, table) : PlayerFileRead::kDamaged;
    if (parsed == PlayerFileRead::kNewer) {
        out << path << " is from a newer version of the game.\n";
        return;
    }
    if (parsed == PlayerFileRead::kDamaged) {
        out << path << " is damaged or unreadable; the game will move it aside.\n";
        return;
    }
    out << "Best results (" << path << "):\n";
    if (table.empty()) out << "  none yet\n";
    else out << "  rank       total  cleared  level  seconds  date\n";
    int rank = 0;
    for (const sScoreRow& row : table) {
        out << "  " << std::setw(4) << ++rank << "  " << std::setw(10) << row.total << "  " << std::setw(7)
            << row.cleared << "  " << std::setw(5) << row.level << "  " << std::setw(7) << row.seconds << "  "
            << row.date << "\n";
    }
}

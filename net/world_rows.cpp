/*
 * Turns the board's JSON answers into plain rows and runs for the world view. ReadWorldBoard and
 * ReadWorldRuns both parse without exceptions, find the array through Runs, and copy fields
 * through helpers that put a default in place of a missing or mistyped one. An answer without a
 * runs array gives false, while a single bad entry is only skipped.
 */
#include "net/world_rows.h"

#include <nlohmann/json.hpp>

#include "io/printable.h"
#include "saves/board_identity.h"

using nlohmann::json;

namespace {

// The runs array of an answer; null when the answer has none.
const json* Runs(const json& answer) {
    // JSON that failed to parse is not an object either, so it ends here too. The pointer returned
    // points into answer, which must outlive it.
    if (!answer.is_object()) return nullptr;
    auto runs = answer.find("runs");
    return runs != answer.end() && runs->is_array() ? &*runs : nullptr;
}

// Holds the value within -most to most: with most 99, 250 gives 99 and -250 gives -99. A missing
// field, a string or 3.5 gives 0.
long Number(const json& row, const char* key, long most) {
    auto at = row.find(key);
    if (at == row.end() || !at->is_number_integer()) return 0;
    const long long value = at->get<long long>();
    return value < -most ? -most : value > most ? most : static_cast<long>(value);
}

std::string Text(const json& row, const char* key, std::size_t most) {
    auto at = row.find(key);
    if (at == row.end() || !at->is_string()) return std::string();
    return PrintableAscii(at->get_ref<const std::string&>(), most);
}

// A name as the board sent it, or "" for one outside the name rule: a name is
// shown whole or not at all, never with its letters beyond ASCII cut out.
std::string Name(const json& row) {
    auto at = row.find("name");
    if (at == row.end() || !at->is_string()) return std::string();
    const std::string& name = at->get_ref<const std::string&>();
    return name.size() <= kNameMaxBytes && ValidBoardName(name) ? name : std::string();
}

}  // namespace

// rows and rank are reset first, so a false return leaves no results of an earlier read behind.
bool ReadWorldBoard(const std::string& body, std::vector<sWorldRow>& rows, int& rank, std::size_t most) {
    rows.clear();
    rank = 0;
    const json answer = json::parse(body, nullptr, false);
    const json* runs = Runs(answer);
    if (runs == nullptr) return false;
    for (const json& r : *runs) {
        // Counts rows kept, not entries seen: with most 10 and two nameless entries among the
        // first ten, the eleventh and twelfth can still get in.
        if (rows.size() >= most) break;
        if (!r.is_object()) continue;
        sWorldRow row;
        row.name = Name(r);
        if (row.name.empty()) continue;
        row.rank = static_cast<int>(Number(r, "rank", 999999999));
        row.total = Number(r, "total", 999999999);
        row.level = static_cast<int>(Number(r, "level", 99));
        row.id = Text(r, "id", 32);
        if (!IsWorldRunId(row.id)) row.id.clear();  // shown, not watchable
        rows.push_back(row);
    }
    auto at = answer.find("rank");
    // This rank stands beside the runs array, apart from the rank in each row; without it the
    // result stays 0.
    if (at != answer.end() && at->is_number_integer()) rank = static_cast<int>(Number(answer, "rank", 999999999));
    return true;
}

bool ReadWorldRuns(const std::string& body, std::vector<sWorldRun>& runs, std::size_t most) {
    runs.clear();
    const json answer = json::parse(body, nullptr, false);
    const json* list = Runs(answer);
    if (list == nullptr) return false;
    for (const json& r : *list) {
        if (runs.size() >= most) break;
        if (!r.is_object()) continue;
        sWorldRun run;
        run.id = Text(r, "id", 32);
        run.status = Text(r, "status", 16);
        // A run with any other status, or none, is left out, so the view meets only these three
        // words.
        if (run.status != "pending" && run.status != "listed" && run.status != "refused") continue;
        run.reason = Text(r, "reason", 160);
        run.rank = static_cast<int>(Number(r, "rank", 999999999));
        run.total = Number(r, "total", 999999999);
        runs.push_back(run);
    }
    return true;
}

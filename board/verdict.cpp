/*
 * Translates a refusal between its three forms: the kind used in code, the token kept in the store
 * and the words shown to a player. One table serves both directions, so a token written through
 * RefusalToken comes back through RefusalOfToken as the same kind. SchemaRefusals brings older
 * rows to that form in SQL, with the tokens written out again there, so they must match the
 * table's.
 */
#include "board/verdict.h"

#include <utility>

namespace {

// An empty beforeDetail means a detail is kept with the run but left out of the words.
struct sKindRow {
    eRunRefusal kind;
    const char* token;
    const char* words;
    const char* beforeDetail;  // between the words and a detail, when there is one
};

// Tokens must differ, since the first match wins; words may repeat, as for kOtherVersion and
// kOtherLevels. The kOther row must stay last: RowOf falls back to it by position.
const sKindRow kKinds[] = {
    {eRunRefusal::kNone, "", "", ""},
    {eRunRefusal::kDiverged, "diverged", "replay diverged", " at frame "},
    {eRunRefusal::kDamaged, "damaged", "not a replay the game can play", ": "},
    {eRunRefusal::kOtherVersion, "other-version", "recorded with another version of the game", ""},
    {eRunRefusal::kOtherLevels, "other-levels", "recorded with another version of the game", ""},
    {eRunRefusal::kNoResult, "no-result", "the check gave no result", ""},
    {eRunRefusal::kOverTime, "over-time", "the check ran over its time", ""},
    {eRunRefusal::kCrashed, "crashed", "the check ended on a signal", ": "},
    {eRunRefusal::kCheckFailed, "check-failed", "the check failed", " with status "},
    {eRunRefusal::kSameRun, "same-run", "the same run as an earlier one", ": "},
    {eRunRefusal::kAnotherPlayer, "another-player", "this run is another player's run", ""},
    {eRunRefusal::kSlower, "slower-than-real-time", "played slower than real time", ""},
    {eRunRefusal::kLate, "late", "late: a live run reaches the board within its game's length and a minute", ""},
    {eRunRefusal::kNotDaysStart, "not-days-start", "not started from the day's start", ""},
    {eRunRefusal::kBeforeStart, "before-start", "played before its start: a live run's recorded time cannot pass the time since its start", ""},
    {eRunRefusal::kOther, "other", "refused", ""},
};

const sKindRow& RowOf(eRunRefusal kind) {
    for (const sKindRow& row : kKinds)
        if (row.kind == kind) return row;
    return kKinds[sizeof kKinds / sizeof kKinds[0] - 1];
}

}  // namespace

sCheckOutcome Refused(eRunRefusal kind, std::string detail) {
    sCheckOutcome o;
    o.refusal = kind;
    o.detail = std::move(detail);
    return o;
}

const char* RefusalToken(eRunRefusal kind) { return RowOf(kind).token; }

// The match is exact. An empty token finds the first row and gives kNone, not kOther.
eRunRefusal RefusalOfToken(const std::string& token) {
    for (const sKindRow& row : kKinds)
        if (token == row.token) return row.kind;
    return eRunRefusal::kOther;
}

std::string RefusalWords(eRunRefusal kind, const std::string& detail) {
    // An old run's own words.
    if (kind == eRunRefusal::kOther && !detail.empty()) return detail;
    // kDiverged with "812" gives "replay diverged at frame 812"; kLate with a detail gives its
    // plain words, and kOther without one gives "refused".
    const sKindRow& row = RowOf(kind);
    std::string words = row.words;
    if (!detail.empty() && *row.beforeDetail != '\0') words += row.beforeDetail + detail;
    return words;
}

// The steps must run in the order returned. An empty refusal marks a row not yet converted, so
// each update skips rows an earlier one took, and the catch-all must come last or it would take
// them all.
std::vector<std::string> SchemaRefusals() {
    // An older board's words, each as it wrote them, and where its detail starts.
    const struct {
        const char* like;
        const char* kind;
        int detailFrom;  // 0: no detail
    } old[] = {
        {"replay diverged at frame %", "diverged", 26},
        {"replay diverged", "diverged", 0},
        {"not a replay the game can play: %", "damaged", 33},
        {"not a replay the game can play", "damaged", 0},
        {"recorded with another version of the game", "other-version", 0},
        {"the check gave no result", "no-result", 0},
        {"the check ran over its time", "over-time", 0},
        {"the check ended on signal %", "crashed", 27},
        {"the check failed with status %", "check-failed", 30},
        {"the same run as %", "same-run", 17},
        {"this run is another player''s run", "another-player", 0},
    };
    std::vector<std::string> step = {
        "ALTER TABLE runs ADD COLUMN refusal TEXT NOT NULL DEFAULT ''",
        "ALTER TABLE runs ADD COLUMN refusal_detail TEXT NOT NULL DEFAULT ''",
    };
    for (const auto& o : old) {
        // SUBSTR counts from 1: "replay diverged at frame " has 25 characters, so the detail
        // starts at 26. A reworded pattern needs its number counted again.
        const std::string detail =
            o.detailFrom > 0 ? "SUBSTR(reason, " + std::to_string(o.detailFrom) + ")" : std::string("''");
        step.push_back(std::string("UPDATE runs SET refusal = '") + o.kind + "', refusal_detail = " + detail +
                       " WHERE status = 'refused' AND refusal = '' AND reason LIKE '" + o.like + "'");
    }
    // Words of no known form: kept as they were.
    step.push_back("UPDATE runs SET refusal = 'other', refusal_detail = reason WHERE status = 'refused' AND refusal = ''");
    return step;
}

/*
 * Writes a check's outcome as key=value lines and reads such text back strictly. Both directions
 * use the kVerdicts table, so the words cannot drift apart. The reader fills a record of its own
 * and hands it over only when the whole text has passed, so a refused text leaves the caller's
 * record untouched.
 */
#include "saves/check_record.h"

#include <set>

#include "io/printable.h"
#include "io/whole_number.h"

namespace {

// A new kind needs a row here: without one it would be written as "damaged".
const struct {
    eCheckKind verdict;
    const char* token;
} kVerdicts[] = {
    {eCheckKind::kListed, "listed"},
    {eCheckKind::kDiverged, "diverged"},
    {eCheckKind::kDamaged, "damaged"},
    {eCheckKind::kOtherVersion, "other-version"},
    {eCheckKind::kOtherLevels, "other-levels"},
};

// Small letters only: one capital hex digit refuses the whole record.
bool IsOpening(const std::string& hex) {
    if (hex.size() != 16) return false;
    for (char c : hex)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool Figure(const std::string& text, long long least, long long most, long long& value) {
    return ParseWholeNumber(text, least, most, value);
}

}  // namespace

const char* CheckKindToken(eCheckKind verdict) {
    for (const auto& v : kVerdicts)
        if (v.verdict == verdict) return v.token;
    return "damaged";
}

std::string WriteCheckRecord(const sCheckRecord& r) {
    std::string text = std::string("verdict=") + CheckKindToken(r.verdict) + "\n";
    // The figures go out only for a listed game; an opening goes out with any verdict once it is
    // known.
    if (r.verdict == eCheckKind::kListed) {
        text += "level=" + std::to_string(r.level) + "\n";
        text += "cleared=" + std::to_string(r.cleared) + "\n";
        text += "total=" + std::to_string(r.total) + "\n";
        text += "rank=" + std::to_string(r.rank) + "\n";
    }
    if (!r.opening.empty()) text += "opening=" + r.opening + "\n";
    if (r.verdict == eCheckKind::kDiverged && r.frame >= 0) text += "frame=" + std::to_string(r.frame) + "\n";
    // Filtering to printable characters also keeps line breaks out, so a detail can never begin a
    // line that reads as another key.
    if (!r.detail.empty()) text += "detail=" + PrintableAscii(r.detail, kCheckDetailLimit) + "\n";
    return text;
}

bool ReadCheckRecord(const std::string& text, sCheckRecord& out) {
    sCheckRecord r;
    std::set<std::string> seen;
    bool haveVerdict = false;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        // The last line may lack its line break.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(from, end - from);
        from = end + 1;
        // Takes files with Windows line ends too.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // Splits at the first '=', so a value may itself contain one. A line without a key is
        // refused.
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0) return false;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        // Holds for unknown keys as well, though they are otherwise passed over.
        if (!seen.insert(key).second) return false;
        long long n = 0;
        if (key == "verdict") {
            haveVerdict = false;
            for (const auto& v : kVerdicts)
                if (value == v.token) {
                    r.verdict = v.verdict;
                    haveVerdict = true;
                }
            if (!haveVerdict) return false;
        } else if (key == "level") {
            if (!Figure(value, 1, 1000000, n)) return false;
            r.level = static_cast<int>(n);
        } else if (key == "cleared") {
            if (!Figure(value, 0, 1000000, n)) return false;
            r.cleared = static_cast<int>(n);
        } else if (key == "total") {
            if (!Figure(value, 0, 1000000000000000LL, n)) return false;
            r.total = n;
        } else if (key == "rank") {
            if (!Figure(value, 0, 1000000, n)) return false;
            r.rank = static_cast<int>(n);
        } else if (key == "frame") {
            // Up to the largest 32-bit unsigned number, which is why frame is a long long.
            if (!Figure(value, 0, 0xffffffffLL, n)) return false;
            r.frame = n;
        } else if (key == "opening") {
            if (!IsOpening(value)) return false;
            r.opening = value;
        } else if (key == "detail") {
            // Filtered again on reading, since the text need not come from WriteCheckRecord.
            r.detail = PrintableAscii(value, kCheckDetailLimit);
        }
    }
    if (!haveVerdict) return false;
    // Can only be judged after the last line, as keys may come in any order. A missing rank is
    // accepted and stays 0.
    if (r.verdict == eCheckKind::kListed && !(seen.count("level") && seen.count("cleared") && seen.count("total")))
        return false;
    out = r;
    return true;
}

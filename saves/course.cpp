/*
 * Writes a replay's course as text, reads it back, and answers what the score was at a given time.
 * Positions travel as whole hundredths, so the text holds integers only. ReadCourse lets times
 * repeat but never fall, and CourseAt depends on that order. Any bad line empties the course, so a
 * caller never gets half of one.
 */
#include "saves/course.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Far beyond any game's total or level; what lies outside was not written by a game.
constexpr long long kMaxTotal = 1000000000;
constexpr long long kMaxLevel = 1000;

// A whole number in [low, high] at text[at...], up to a space or a line's end.
bool Number(const std::string& text, std::size_t& at, long long low, long long high, long long& value) {
    // at moves past the number on success. After a false it may stand anywhere in the digits, so
    // callers must give up rather than try again.
    const std::size_t start = at;
    bool negative = false;
    if (at < text.size() && text[at] == '-') {
        negative = true;
        ++at;
    }
    long long v = 0;
    std::size_t digits = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        // Twelve digits fit a long long with room to spare, so v cannot overflow before the range
        // is checked.
        if (++digits > 12) return false;
        v = v * 10 + (text[at] - '0');
        ++at;
    }
    if (digits == 0 || (negative && v == 0 && digits > 1)) {
        at = start;
        return false;
    }
    value = negative ? -v : v;
    return value >= low && value <= high;
}

// A position: a whole number of hundredths.
bool Position(const std::string& text, std::size_t& at, float& value) {
    long long hundredths = 0;
    if (!Number(text, at, -100000000, 100000000, hundredths)) return false;
    // -1234 becomes -12.34.
    value = static_cast<float>(hundredths) / 100.0f;
    return true;
}

bool Space(const std::string& text, std::size_t& at) {
    if (at >= text.size() || text[at] != ' ') return false;
    ++at;
    return true;
}

// Rounds rather than cuts: 0.29f is slightly under 0.29 and would otherwise become 28. The limits
// are those Position accepts, and a value that is not finite becomes 0, as casting it would be
// undefined.
long long Hundredths(float v) {
    if (!std::isfinite(v)) return 0;
    const double h = std::round(static_cast<double>(v) * 100.0);
    return static_cast<long long>(std::fmax(-100000000.0, std::fmin(100000000.0, h)));
}

}  // namespace

const sCoursePoint* CourseAt(const sCourse& course, long long ms, std::size_t& cursor) {
    const std::vector<sCoursePoint>& p = course.points;
    if (p.empty()) return nullptr;
    // The cursor is only a hint from the last call: rising times walk on from it, an earlier time
    // starts over.
    if (cursor >= p.size() || p[cursor].ms > ms) cursor = 0;
    while (cursor + 1 < p.size() && p[cursor + 1].ms <= ms) ++cursor;
    return &p[cursor];
}

void CourseSeconds(const sCourse& course, int seconds, std::vector<int>& totals) {
    totals.assign(seconds > 0 ? static_cast<std::size_t>(seconds) : 0, 0);
    std::size_t cursor = 0;
    for (int s = 0; s < seconds; ++s) {
        const sCoursePoint* at = CourseAt(course, static_cast<long long>(s) * 1000, cursor);
        // CourseAt gives the first point even for a time before it; without this test those
        // seconds would show its total instead of 0.
        if (at != nullptr && at->ms <= static_cast<long long>(s) * 1000) totals[static_cast<std::size_t>(s)] = at->total;
    }
}

void CourseLevelTimes(const sCourse& course, std::vector<std::int32_t>& ms) {
    ms.clear();
    // Starts at the second point, as the level a game begins on is no advance. A jump of two
    // levels adds one time.
    for (std::size_t i = 1; i < course.points.size(); ++i)
        if (course.points[i].level > course.points[i - 1].level) ms.push_back(course.points[i].ms);
}

std::string WriteCourse(const sCourse& course) {
    std::string out = "course 1\n";
    out.reserve(out.size() + course.points.size() * 32);
    // The longest line, with every number at its widest, is under 60 characters.
    char line[96];
    for (const sCoursePoint& p : course.points) {
        std::snprintf(line, sizeof line, "%d %lld %lld %d %d\n", static_cast<int>(p.ms), Hundredths(p.x),
                      Hundredths(p.y), static_cast<int>(p.total), static_cast<int>(p.level));
        out += line;
    }
    return out;
}

bool ReadCourse(const std::string& text, sCourse& course) {
    course.points.clear();
    static const char kHead[] = "course 1\n";
    const std::size_t head = sizeof kHead - 1;
    if (text.size() < head || text.compare(0, head, kHead) != 0) return false;
    std::size_t at = head;
    long long lastMs = -1;
    while (at < text.size()) {
        // Stops the list from growing without end; whatever text is left is then refused below.
        if (course.points.size() >= kReplayMaxFrames) break;
        sCoursePoint p;
        long long ms = 0, total = 0, level = 0;
        // Each part moves at along, so the order of the tests is the line's format. Equal times
        // pass, and even the last line needs its line break.
        const bool ok = Number(text, at, 0, kReplayMaxPlayMs + kReplayMaxMs, ms) && ms >= lastMs && Space(text, at) &&
                        Position(text, at, p.x) && Space(text, at) && Position(text, at, p.y) && Space(text, at) &&
                        Number(text, at, -kMaxTotal, kMaxTotal, total) && Space(text, at) &&
                        Number(text, at, 1, kMaxLevel, level) && at < text.size() && text[at] == '\n';
        if (!ok) {
            course.points.clear();
            return false;
        }
        ++at;
        lastMs = ms;
        p.ms = static_cast<std::int32_t>(ms);
        // Fits 32 bits because kMaxTotal is below 2^31.
        p.total = static_cast<std::int32_t>(total);
        p.level = static_cast<std::int32_t>(level);
        course.points.push_back(p);
    }
    if (at < text.size()) {
        course.points.clear();
        return false;
    }
    // The heading alone is a valid course without points.
    return true;
}

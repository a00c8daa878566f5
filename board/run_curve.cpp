/*
 * Builds a run's curve from the play line of its check, packs it into bytes for storing and
 * unpacks it again. CurveOfCheck gives an empty curve rather than a partial one. EncodeCurve and
 * DecodeCurve must agree on the byte layout that kHeadBytes and kPointBytes measure, so a change
 * to one touches them all.
 */
#include "board/run_curve.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "saves/replay_file.h"

namespace {

// Totals are held as signed 32-bit numbers in sCurvePoint, so a larger one gives no curve.
constexpr std::int64_t kMostTotal = std::numeric_limits<std::int32_t>::max();
constexpr int kMostLevel = 1000;
constexpr std::size_t kPointBytes = 10;
constexpr std::size_t kHeadBytes = 4;

void Put(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

std::uint32_t Get(const std::string& in, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    // Through unsigned char first: a plain char of 0x80 or more can be negative, and its sign bits
    // would spill into the higher bytes.
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}

}  // namespace

sRunCurve CurveOfCheck(const std::string& resultText, long total, int level, std::int64_t playedMs) {
    sRunCurve curve;
    if (playedMs < 0 || playedMs > kReplayMaxPlayMs || total < 0 || total > kMostTotal || level < 1 ||
        level > kMostLevel)
        return curve;
    const std::vector<sPlaySecond> seconds = PlaySecondsOf(resultText);
    // One entry for each whole second played, no more and none missing.
    if (static_cast<std::int64_t>(seconds.size()) != playedMs / 1000) return curve;
    curve.points.reserve(seconds.size() + 2);
    curve.points.push_back(sCurvePoint{0, 0, 1});
    // Each level is cut to the run's own: after the last of 3 levels is cleared the line says 3,
    // plus 1 is 4, cut back to 3.
    for (std::size_t i = 0; i < seconds.size(); ++i) {
        // The line's level counts from 0 and runs one past the last level once it is cleared.
        const long reached = std::min<long>(seconds[i].level + 1, level);
        curve.points.push_back(sCurvePoint{static_cast<std::int32_t>((i + 1) * 1000),
                                           static_cast<std::int32_t>(seconds[i].total),
                                           static_cast<std::int32_t>(reached)});
    }
    // The end, between seconds or on one: the run's own figures.
    const sCurvePoint end{static_cast<std::int32_t>(playedMs), static_cast<std::int32_t>(total), level};
    // DecodeCurve wants strictly rising times, so a game of exactly 61000 ms has its last point
    // replaced; one of 61500 ms gets a point more, 63 in all.
    if (curve.points.back().ms == end.ms) curve.points.back() = end;
    else curve.points.push_back(end);
    return curve;
}

std::string EncodeCurve(const sRunCurve& curve) {
    std::string out = "C1";
    Put(out, static_cast<std::uint32_t>(curve.points.size()), 2);
    for (const sCurvePoint& p : curve.points) {
        Put(out, static_cast<std::uint32_t>(p.ms), 4);
        Put(out, static_cast<std::uint32_t>(p.total), 4);
        Put(out, static_cast<std::uint32_t>(p.level), 2);
    }
    return out;
}

bool DecodeCurve(const std::string& bytes, sRunCurve& curve) {
    curve.points.clear();
    if (bytes.size() < kHeadBytes || bytes.compare(0, 2, "C1") != 0) return false;
    const std::size_t count = Get(bytes, 2, 2);
    // The size must match to the byte: 3 points need 4 + 3 * 10 = 34. The count is bounded before
    // it sizes the vector.
    if (count < 1 || count > kMostCurvePoints || bytes.size() != kHeadBytes + count * kPointBytes) return false;
    // Filled apart from curve, which stays empty if a later point fails.
    std::vector<sCurvePoint> points(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kHeadBytes + i * kPointBytes;
        const std::uint32_t ms = Get(bytes, at, 4), total = Get(bytes, at + 4, 4), level = Get(bytes, at + 8, 2);
        const bool rising = i == 0 ? ms == 0 : ms > static_cast<std::uint32_t>(points[i - 1].ms);
        if (!rising || ms > kReplayMaxPlayMs || total > kMostTotal || level < 1 || level > kMostLevel) return false;
        points[i] = sCurvePoint{static_cast<std::int32_t>(ms), static_cast<std::int32_t>(total),
                                static_cast<std::int32_t>(level)};
    }
    curve.points = std::move(points);
    return true;
}

std::vector<sLevelTime> CurveLevelTimes(const sRunCurve& curve) {
    std::vector<sLevelTime> times;
    const std::vector<sCurvePoint>& p = curve.points;
    // Two levels gained between two points give one entry, for the higher level.
    for (std::size_t i = 1; i < p.size(); ++i)
        if (p[i].level > p[i - 1].level) times.push_back(sLevelTime{p[i].level, p[i].ms});
    return times;
}

std::vector<std::string> SchemaCurves() {
    // Apart from runs: a page of the board never reads them. A table a test or
    // an earlier attempt left behind is taken as it is.
    return {"CREATE TABLE IF NOT EXISTS curves (id TEXT PRIMARY KEY, curve {blob} NOT NULL)"};
}

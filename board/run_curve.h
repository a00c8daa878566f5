// A run's curve as the board keeps it: the total and the level reached after
// every whole second of play, as the board's own check reported them (the
// result file's play line), and the run's end. Stored apart from the run's
// row (a table of its own), read back only through DecodeCurve.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "board/copies.h"

struct sCurvePoint {
    std::int32_t ms = 0;     // play since the click
    std::int32_t total = 0;
    std::int32_t level = 1;  // reached, 1-based
};

// Points in rising time from 0; empty for a run without a curve.
struct sRunCurve {
    std::vector<sCurvePoint> points;
};

// The start, a point a second and the end.
constexpr std::size_t kMostCurvePoints = static_cast<std::size_t>(kMostPlaySeconds) + 2;

// From a listed check's result text, the record's total and level at the end
// and the replay's played time. Empty when the play line does not cover the
// run (cut short, or longer than it) or the end is out of range.
sRunCurve CurveOfCheck(const std::string& resultText, long total, int level, std::int64_t playedMs);

// The stored form: "C1", the count, then each point's time, total and level,
// little-endian (4, 4 and 2 bytes).
std::string EncodeCurve(const sRunCurve& curve);
// False (curve emptied) for anything else: a count of 1 to kMostCurvePoints,
// the first point at 0, times strictly rising within a game's bounds, totals
// and levels within range.
bool DecodeCurve(const std::string& bytes, sRunCurve& curve);

// Each rise of the level reached: the first point that shows the new level.
struct sLevelTime {
    int level = 1;
    std::int32_t ms = 0;
};
std::vector<sLevelTime> CurveLevelTimes(const sRunCurve& curve);

// The schema's step: the curves' table.
std::vector<std::string> SchemaCurves();

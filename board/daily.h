// The day's run: one start a UTC day for every player of the board, derived
// from the board's own secret and the date so that no one knows tomorrow's;
// and live runs, whose start the board handed out and whose time it measures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/random.h"
#include "saves/replay_file.h"

// A run started from a token arrives within the longest game the replay
// format takes and this margin (the send itself, a retry of a lost answer).
constexpr int kLiveMarginSeconds = 60;
constexpr int kLiveWindowSeconds = static_cast<int>(kReplayMaxPlayMs / 1000) + kLiveMarginSeconds;
// The wall time from the start to the arrival may pass the recorded time by
// this much (the answer's way back, the end of the game, a short pause), and
// by kLiveTolerancePercent of the recorded time.
constexpr int kLiveToleranceSeconds = 10;
constexpr int kLiveTolerancePercent = 5;
// The recorded time counts from the click, which comes after the start was
// handed out: it may pass the wall time only by the start's age in whole
// seconds and the clocks' rounding. A run whose recorded time passes the
// wall's by more was played before its start (found offline and sent at once).
constexpr int kLiveEarlySeconds = 2;

inline constexpr char kDailyNotOpen[] =
    "a day's runs are watched, while the day lasts, only by players who have made its ranked attempt";

// The schema's step: the board's secret, the starts handed out, and the live
// and daily marks of runs.
std::vector<std::string> SchemaDaily();

enum class eLiveTiming { kInTime, kLate, kSlower, kBeforeStart };
// From the start's age at the arrival and the replay's recorded time.
eLiveTiming LiveTiming(std::int64_t ageSeconds, std::int64_t recordedMs);

// The day's start: the random sequence as it stands at the click.
sRandomState DailyState(const std::string& secret, const std::string& day);
// 32 bytes from the system's random source, as hex.
std::string NewDailySecret();
// A start's token: 32 lowercase hex digits.
bool IsValidStartToken(const std::string& token);
std::string NewStartToken();

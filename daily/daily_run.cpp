/*
 * Keeps a waiting start apart from the played one: the click restores the waiting random state
 * and, if that works, makes it the played start.
 */
#include "daily/daily_run.h"

namespace {
sDailyStart gPending;
bool gHasPending = false;
sDailyStart gPlayed;
bool gPlayingDaily = false;
std::string gPlayedToken;
}  // namespace

void SetDailyStart(const sDailyStart& start) {
    gPending = start;
    gHasPending = true;
}

void ClearDailyStart() { gHasPending = false; }
bool DailyStartPending() { return gHasPending; }
const sDailyStart& PendingDailyStart() { return gPending; }

bool ApplyDailyStartAtClick() {
    // Cleared before the early return, so an ordinary game doesn't inherit the previous game's
    // token.
    gPlayedToken.clear();
    gPlayingDaily = false;
    if (!gHasPending || !RestoreRandomState(gPending.state)) return false;
    gHasPending = false;
    gPlayed = gPending;
    gPlayingDaily = true;
    gPlayedToken = gPlayed.token;
    return true;
}

bool PlayingDaily() { return gPlayingDaily; }
const sDailyStart& PlayedDailyStart() { return gPlayed; }
std::string PlayedStartToken() { return gPlayedToken; }
void SetPlayedStartToken(const std::string& token) {
    // A late answer for an ordinary game must not replace the day's token.
    if (!gPlayingDaily) gPlayedToken = token;
}

/*
 * Turns the way a check process ended, plus the text it left, into one outcome. The process's end
 * is weighed first; the record can only confirm or detail what the exit status says, so a listing
 * needs both to agree.
 */
#include "board/check_result.h"

#include <signal.h>

#include "board/copies.h"
#include "saves/check_record.h"

sCheckOutcome ReadCheckOutcome(const sCheckEnd& end, const std::string& text) {
    // Comes first: a check killed at its wall time also shows a signal, and would otherwise count
    // as crashed.
    if (end.timedOut) return Refused(eRunRefusal::kOverTime);
    if (end.exitStatus < 0) {
        // The signal sent when the CPU limit is passed.
        if (end.signal == SIGXCPU) return Refused(eRunRefusal::kOverTime);
        return Refused(eRunRefusal::kCrashed, std::to_string(end.signal));
    }
    sCheckRecord record;
    const bool read = ReadCheckRecord(text, record);
    switch (end.exitStatus) {
    case 0: {
        // Exit status 0 without a readable listed record is no pass.
        if (!read || record.verdict != eCheckKind::kListed) return Refused(eRunRefusal::kNoResult);
        sCheckOutcome o;
        o.listed = true;
        o.level = record.level;
        o.cleared = record.cleared;
        o.total = static_cast<long>(record.total);
        o.play = PlayOf(text);
        return o;
    }
    case 1:
        // A check that ended short of its record went another way, said or not.
        return Refused(eRunRefusal::kDiverged, read && record.verdict == eCheckKind::kDiverged && record.frame >= 0
                                                   ? std::to_string(record.frame)
                                                   : std::string());
    // The record picks among three refusals; without a usable one, it is damaged with no detail.
    case 2:
        if (read && record.verdict == eCheckKind::kOtherVersion) return Refused(eRunRefusal::kOtherVersion);
        if (read && record.verdict == eCheckKind::kOtherLevels) return Refused(eRunRefusal::kOtherLevels);
        return Refused(eRunRefusal::kDamaged,
                       read && record.verdict == eCheckKind::kDamaged ? record.detail : std::string());
    default:
        return Refused(eRunRefusal::kCheckFailed, std::to_string(end.exitStatus));
    }
}

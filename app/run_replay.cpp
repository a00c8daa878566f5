/*
 * Turns a replay file into an exit status, either by watching it in a window or by checking it
 * with optional record and course output.
 */
#include "app/run_replay.h"

#include <cstdlib>
#include <iostream>

#include "app/ahead.h"
#include "app/shell.h"
#include "core/results.h"
#include "core/window_mode.h"
#include "replay/playback.h"
#include "replay/replay_accept.h"
#include "replay/replay_window.h"
#include "replay/watch_mark.h"
#include "saves/course.h"

int RunReplay(const std::string& path) {
    sReplay replay;
    // Loading comes before StartUp, so a refused file returns 2 with no window opened and nothing
    // to shut down.
    if (!LoadReplay(path, replay)) return 2;
    StartUp();
    StartLoadingSoundsAhead();
    SetWatchMark(eWatchMark::kReplay);
    const int status = WatchReplay(replay, false);
    ShutDown();
    return status;
}

int RunCheck(const std::string& path, bool digests, std::ostream* result, std::ostream* courseOut) {
    // Until the check says otherwise: a check stopped short is no game played.
    sCheckRecord record;
    record.verdict = eCheckKind::kDiverged;
    std::string play;
    std::string bytes;
    const sRefusal refusal = ReadReplayFile(path, bytes);
    // Stays 2 when the file is refused; otherwise CheckReplay's status replaces it.
    int status = 2;
    if (refusal.Refused()) {
        PrintRefusal(path, refusal);
        NoteRefusal(refusal, record);
    } else {
        KeepCheckIn(result != nullptr ? &record : nullptr);
        KeepPlayIn(result != nullptr ? &play : nullptr);
        sCourse course;
        status = CheckReplay(path, bytes, digests ? &std::cout : nullptr, courseOut ? &course : nullptr);
        // record and play are locals, so both pointers are withdrawn before they go out of scope.
        KeepCheckIn(nullptr);
        KeepPlayIn(nullptr);
        if (courseOut != nullptr) *courseOut << WriteCourse(course) << std::flush;
    }
    // Written for a refused file too, unlike the course; play is then still empty and its line is
    // left out.
    if (result != nullptr) {
        *result << WriteCheckRecord(record);
        if (!play.empty()) *result << "play=" << play << "\n";
        *result << std::flush;
    }
    return status;
}

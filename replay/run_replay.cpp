#include "replay/run_replay.h"

#include <cstdlib>
#include <iostream>

#include "app/ahead.h"
#include "app/results.h"
#include "app/shell.h"
#include "app/window_mode.h"
#include "replay/playback.h"
#include "replay/replay_accept.h"
#include "replay/replay_window.h"
#include "replay/watch_mark.h"
#include "saves/course.h"

int RunReplay(const std::string& path, bool check) {
    sReplay replay;
    if (!LoadReplay(path, replay)) return 2;
    sResolution window;
    if (check) {
        // Nothing is shown or heard: the smallest window, no sound device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Mesa's software renderer is quickest here drawing in this thread.
        setenv("LP_NUM_THREADS", "0", 0);
        window.width = 128;
        window.height = 96;
    }
    StartUp(check ? &window : nullptr);
    // Watched with its sound effects and its mark; a check hears nothing.
    if (!check) {
        StartLoadingSoundsAhead();
        SetWatchMark(eWatchMark::kReplay);
    }
    const int status = PlayReplay(replay, check);
    ShutDown();
    return status;
}

int RunCheck(const std::string& path, bool digests, std::ostream* result, std::ostream* courseOut) {
    // Until the check says otherwise: a check stopped short is no game played.
    sCheckRecord record;
    record.verdict = eCheckKind::kDiverged;
    std::string bytes;
    const sRefusal refusal = ReadReplayFile(path, bytes);
    int status = 2;
    if (refusal.Refused()) {
        PrintRefusal(path, refusal);
        NoteRefusal(refusal, record);
    } else {
        KeepCheckIn(result != nullptr ? &record : nullptr);
        sCourse course;
        status = CheckReplay(path, bytes, digests ? &std::cout : nullptr, courseOut ? &course : nullptr);
        KeepCheckIn(nullptr);
        if (courseOut != nullptr) *courseOut << WriteCourse(course) << std::flush;
    }
    if (result != nullptr) *result << WriteCheckRecord(record) << std::flush;
    return status;
}

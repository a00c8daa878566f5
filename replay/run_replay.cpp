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

int RunReplay(const std::string& path) {
    sReplay replay;
    if (!LoadReplay(path, replay)) return 2;
    StartUp();
    StartLoadingSoundsAhead();
    SetWatchMark(eWatchMark::kReplay);
    const int status = WatchReplay(replay, false);
    ShutDown();
    return status;
}

int RunCheck(const std::string& path, bool digests, std::ostream* result) {
    std::string bytes;
    const sRefusal refusal = ReadReplayFile(path, bytes);
    if (refusal.Refused()) {
        PrintRefusal(path, refusal);
        return 2;
    }
    CopyResultLineTo(result);
    NoteOpeningTo(result);
    std::ostream* digestsTo = result != nullptr ? result : &std::cout;
    return CheckReplay(path, bytes, digests ? digestsTo : nullptr);
}

#include "app/game_records.h"

#include "core/board.h"
#include "core/frame.h"
#include "core/platform.h"
#include "core/results.h"
#include "game/world.h"
#include "replay/recording.h"
#include "saves/replay_folder.h"

namespace {

void WriteGameRecords() {
    // A row's replay comes and goes with the row, under the table's lock: a
    // game ending at the same moment cannot take a row out between the two.
    const sScoreOutcome outcome = RecordGameResult(gElapsedMs, [](const sScoreOutcome& saved) {
        if (saved.rank > 0) KeepReplayForRow(saved.id);
        RemoveReplaysOfRows(saved.leftIds);
    });
    SaveLastReplay();
    if (Recording()) SendFinishedGame(outcome.id, RecordedReplayBytes());
}

}  // namespace

void KeepGameRecords() { PlatformSavePlayerFiles(WriteGameRecords); }

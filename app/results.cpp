#include "core/results.h"

#include <GL/glew.h>

#include <ctime>
#include <iostream>

#include "base/constants.h"
#include "core/frame.h"
#include "core/platform.h"
#include "game/world.h"
#include "io/file_in.h"
#include "render/digits.h"
#include "render/draw.h"
#include "render/texture.h"
#include "saves/player_files.h"

namespace {

struct sPlayerFiles {
    bool haveData = false;
    std::string data;
    sScoreFile scores;
};
sPlayerFiles gFiles;

// The game under way: from the click on the splash screen to the way out.
struct sGameRun {
    bool started = false;
    bool recorded = false;
    int startMs = 0;
    std::int64_t startUtc = 0;
    bool endShown = false;
    int endTotal = 0;
    int endRank = 0;
    bool watched = false;  // a replay: its result is already in the table, or never was
    int boardRank = -1;    // a world run's rank on its board, -1 for none
};
sGameRun gRun;

// The end caption shows for 5 s, and the total and rank under it for as long.
constexpr int kEndNumbersUntilMs = kEndCaptionMs + 5000;

sScoreRow CurrentRow(int elapsedMs) {
    sScoreRow row;
    row.total = gWorld.GameTotal();
    row.cleared = gWorld.LevelsCleared();
    row.level = gWorld.LevelReached();
    row.seconds = elapsedMs > gRun.startMs ? (elapsedMs - gRun.startMs) / 1000 : 0;
    row.date = ScoreDate(gRun.startUtc);
    row.id = ScoreRowId(gRun.startUtc, PlatformRunNumber());
    return row;
}

}  // namespace

// The table as it is now (another game may have ended since we started); the
// one read at start-up when it cannot be read quietly.
ScoreTable CurrentTable() {
    std::string bytes;
    ScoreTable table;
    if (gFiles.haveData && ReadFileWithin(gFiles.data + "/" + kScoreFileName, kScoreFileLimit, bytes) &&
        ParseScoreTable(bytes, table) == PlayerFileRead::kOk)
        return table;
    return gFiles.scores.table;
}

namespace {

// A label image of the generator's and a number after it: the label's right
// edge lies just left of the first digit, whose centre is at.
void LabelledNumber(const char* label, Vec2f labelSize, int value, Vec2f at, Vec2f digit) {
    GetTexture(label)->Bind(0);
    DrawQuad(Vec2f(at.x - digit.x * 1.1f - labelSize.x * 0.5f, at.y), labelSize);
    DrawNumber(value, at, digit);
}

// Where a watched game's result stands in the table now: the row of the same
// result, 0 when there is none.
int RankOfSameResult(const sScoreRow& row) {
    const ScoreTable table = CurrentTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const sScoreRow& kept = table[i];
        if (kept.total == row.total && kept.cleared == row.cleared && kept.level == row.level)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

// The game's fixed output: tests and scripts read this line; keep its words.
sCheckRecord* gResultRecord = nullptr;

void PrintResultLine(const sScoreRow& row, int rank) {
    std::cout << "result: level " << row.level << " cleared " << row.cleared << " total " << row.total << " rank "
              << rank << std::endl;
    if (gResultRecord != nullptr) {
        gResultRecord->verdict = eCheckKind::kListed;
        gResultRecord->level = row.level;
        gResultRecord->cleared = row.cleared;
        gResultRecord->total = row.total;
        gResultRecord->rank = rank;
    }
}

}  // namespace

void FindPlayerFolders() {
    gFiles = sPlayerFiles();
    std::string config;
    gFiles.haveData = PlayerFolderPath(PlayerFolder::kData, gFiles.data);
    const bool haveConfig = PlayerFolderPath(PlayerFolder::kConfig, config);
    // One line for both folders: they come from the same home.
    if (!gFiles.haveData || !haveConfig) {
        std::cout << "no home folder (set HOME or XDG_" << (gFiles.haveData ? "CONFIG" : "DATA")
                  << "_HOME): " << (gFiles.haveData      ? "settings are"
                                            : haveConfig ? "scores and replays are"
                                                         : "scores, replays and settings are")
                  << " not saved" << std::endl;
    }
}

void LoadScores() {
    FindPlayerFolders();
    if (gFiles.haveData) gFiles.scores = LoadScoreFile(gFiles.data, std::cout);
}

void NoteGameProgress(int elapsedMs) {
    if (!gRun.started && !gWorld.showSplash) {
        gRun.started = true;
        // The game's time began before the frame that left the splash screen:
        // the clock at the click, where its replay starts too.
        gRun.startMs = elapsedMs - gFrameDelta;
        gRun.startUtc = static_cast<std::int64_t>(std::time(nullptr));
    }
    if (gRun.started && gEndCaptionShown && !gRun.endShown) {
        gRun.endShown = true;
        gRun.endTotal = gWorld.GameTotal();
        if (gRun.watched && gRun.boardRank >= 0) {
            gRun.endRank = gRun.boardRank;
        } else if (gRun.watched) {
            gRun.endRank = RankOfSameResult(CurrentRow(elapsedMs));
        } else {
            gRun.endRank = gFiles.haveData && gFiles.scores.usable
                               ? RankIn(CurrentTable(), gRun.endTotal, gWorld.LevelsCleared())
                               : 0;
        }
    }
}

sScoreOutcome RecordGameResult(int elapsedMs, const WhileTableLocked& whileLocked) {
    NoteGameProgress(elapsedMs);
    sScoreOutcome outcome;
    if (!gRun.started || gRun.recorded) return outcome;
    gRun.recorded = true;
    const sScoreRow row = CurrentRow(elapsedMs);
    outcome.id = row.id;
    if (gFiles.haveData && gFiles.scores.usable) outcome = RecordScore(gFiles.data, row, std::cout, whileLocked);
    PrintResultLine(row, outcome.rank);
    return outcome;
}

void MarkGameWatched() { gRun.watched = true; }

void WatchBoardRun(int rank) {
    gRun.watched = true;
    gRun.boardRank = rank > 0 ? rank : 0;
}

void ForgetGameRun() { gRun = sGameRun(); }

void RestartWatchedRun() {
    const sGameRun was = gRun;
    gRun = sGameRun();
    gRun.watched = was.watched;
    gRun.boardRank = was.boardRank;
}

void KeepResultIn(sCheckRecord* record) { gResultRecord = record; }

void PrintWatchedResult() {
    const sScoreRow row = CurrentRow(0);  // the rank needs no play time
    PrintResultLine(row, RankOfSameResult(row));
}

void DrawResults(int elapsedMs) {
    const bool splash = gWorld.showSplash && !gFiles.scores.table.empty();
    const bool end = gRun.endShown && elapsedMs < kEndNumbersUntilMs;
    if (!splash && !end) return;
    QuadEnableBlend();
    QuadBlendFunc(GL_SRC_ALPHA, GL_ONE);
    QuadColor(1, 1, 1, 1);
    if (splash) {
        // In the how-to panel's heading row, to its right.
        LabelledNumber("Label best.png", Vec2f(192, 48), gFiles.scores.table.front().total, Vec2f(752, 463),
                       Vec2f(24, 48));
        // The splash screen is drawn without blending.
        QuadDisableBlend();
        return;
    }
    // Below the end caption's lines.
    const Vec2f digit(32, 64);
    LabelledNumber("Label total.png", Vec2f(256, 64), gRun.endTotal, Vec2f(528, 250), digit);
    if (gRun.endRank > 0) {
        LabelledNumber("Label rank.png", Vec2f(256, 64), gRun.endRank, Vec2f(528, 170), digit);
    } else {
        GetTexture("Label not ranked.png")->Bind(0);
        DrawQuad(Vec2f(512, 170), Vec2f(512, 64));
    }
}

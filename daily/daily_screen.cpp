#include "daily/daily_screen.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cmath>
#include <ctime>
#include <iostream>

#include "base/constants.h"
#include "core/input.h"
#include "core/platform.h"
#include "core/volume.h"
#include "net/start_answer.h"
#include "daily/daily_run.h"
#include "game/world.h"
#include "ghost/ghost.h"
#include "io/file_in.h"
#include "render/draw.h"
#include "render/glyph_text.h"
#include "saves/player_files.h"

namespace {

constexpr const char* kDailyFileName = "daily.txt";
constexpr const char* kLabel = "Daily run (Y)";
constexpr float kLabelHeight = 28;
// Beside the records' label at the top of the splash screen; what it says at the top right.
constexpr float kLabelLeft = 240, kLabelY = 740;
constexpr float kNoteRight = 1004;
constexpr float kNoteHeight = 18;

struct sDaily {
    bool askAtStart = false;
    bool asking = false;
    bool askedLive = false;
    // The day's ranked attempt was made on this board, until this (the game's clock).
    std::string doneBoard;
    std::int64_t doneUntil = 0;
    std::string note;  // under the label
    bool keyAsked = false;
};
sDaily gDaily;

float LabelWidth() { return GlyphTextWidth(kLabel, kLabelHeight); }

bool PointerOnLabel() {
    const float x = MouseX() * kArenaWidth, y = MouseY() * kArenaHeight;
    return x >= kLabelLeft - 8 && x <= kLabelLeft + LabelWidth() + 8 && std::fabs(y - kLabelY) <= kLabelHeight * 0.75f;
}

std::string DailyFile() {
    std::string folder;
    return PlayerFolderPath(PlayerFolder::kData, folder) ? folder + "/" + kDailyFileName : std::string();
}

// "glowchain daily 1", "board URL", "until UNIXSECONDS": the day's ranked
// attempt made on that board, whose day ends then. A bad file says nothing.
void ReadDoneFile() {
    const std::string path = DailyFile();
    std::string bytes;
    if (path.empty() || ReadFileIn(path, 4096, bytes) != FileInResult::kOk) return;
    std::vector<std::string> lines;
    if (SplitPlayerFile(bytes, "daily", 1, lines) != PlayerFileRead::kOk || lines.size() != 2) return;
    if (lines[0].compare(0, 6, "board ") != 0 || lines[1].compare(0, 6, "until ") != 0) return;
    const std::string until = lines[1].substr(6);
    if (until.empty() || until.size() > 12 || until.find_first_not_of("0123456789") != std::string::npos) return;
    gDaily.doneBoard = lines[0].substr(6);
    gDaily.doneUntil = std::stoll(until);
}

void KeepDoneFile() {
    std::string folder;
    if (!PlayerFolderPath(PlayerFolder::kData, folder) || !MakeFolders(folder)) return;
    WriteFileSafely(folder + "/" + kDailyFileName,
                    "glowchain daily 1\nboard " + gDaily.doneBoard + "\nuntil " + std::to_string(gDaily.doneUntil) + "\n");
}

bool RankedDoneToday() {
    return !gSettings.board.empty() && gDaily.doneBoard == gSettings.board &&
           static_cast<std::int64_t>(std::time(nullptr)) < gDaily.doneUntil;
}

void SayPracticeIfDone() {
    if (!RankedDoneToday()) return;
    const std::string note = "practice: your ranked run of today is done";
    if (gDaily.note != note) std::cout << note << std::endl;
    gDaily.note = note;
}

void AskDaily() {
    if (gDaily.asking) return;
    if (gSettings.board.empty()) {
        gDaily.note = "the daily run needs a world board";
        std::cout << "daily: the daily run needs a world board (glowchain --board URL --name NAME)" << std::endl;
        return;
    }
    if (gSettings.name.empty()) {
        gDaily.note = "the daily run needs a name (W: the World page)";
        std::cout << "daily: the daily run needs a name on the board (the World page takes one: W on the splash screen)"
                  << std::endl;
        return;
    }
    sStartAsk ask;
    ask.board = gSettings.board;
    ask.name = gSettings.name;
    ask.daily = true;
    PlatformStartAsk(ask);
    gDaily.asking = true;
    gDaily.note = "asking the board for today's start";
}

void TakeAnswer() {
    sStartAnswer answer;
    if (!PlatformStartTake(answer)) return;
    if (!answer.daily) {
        // An ordinary game's token, for the game under way.
        if (answer.reached && !gWorld.showSplash) SetPlayedStartToken(answer.start.token);
        return;
    }
    gDaily.asking = false;
    if (!answer.reached) {
        std::cout << "daily: " << gSettings.board << " not reached (" << answer.why << ")" << std::endl;
        gDaily.note = "the board was not reached";
        return;
    }
    const sDailyStart& start = answer.start;
    std::cout << "daily: " << start.day << (start.ranked ? " ranked" : " practice") << " from " << gSettings.board
              << std::endl;
    if (start.ranked || !RankedDoneToday()) {
        gDaily.doneBoard = gSettings.board;
        gDaily.doneUntil = static_cast<std::int64_t>(std::time(nullptr)) +
                           (answer.dayLeftSeconds > 0 ? answer.dayLeftSeconds : 0);
        // In the browser through its storage, as the player's other files.
        if (answer.dayLeftSeconds > 0) PlatformSavePlayerFiles(KeepDoneFile);
    }
    gDaily.note.clear();
    if (!gWorld.showSplash) return;
    // The ranked attempt races no one: a ghost could be one of the day's own runs.
    if (start.ranked && GhostChosen()) {
        ForgetGhost();
        std::cout << "ghost: none in the day's ranked run" << std::endl;
    }
    SetDailyStart(start);
    // The game starts at once, as from a click: the board counts its time from now.
    ClickNextPass();
}

}  // namespace

void ChooseDailyAtStart(bool daily) { gDaily.askAtStart = daily; }

void InitDaily() {
    ReadDoneFile();
    SayPracticeIfDone();
    if (gDaily.askAtStart) AskDaily();
}

void NoteDailyKey() {
    if (gWorld.showSplash) gDaily.keyAsked = true;
}

void DailyPass() {
    TakeAnswer();
    if (!gWorld.showSplash) return;
    bool ask = gDaily.keyAsked;
    gDaily.keyAsked = false;
    // With the day's start come, a click (the one latched for it too) starts it.
    if (IsMouseClicked() && PointerOnLabel() && !DailyStartPending()) {
        // The click is the entry's, not the one that starts an ordinary game.
        ForgetClick();
        ask = true;
    }
    if (ask) AskDaily();
}

void NoteGameStarted() {
    if (PlayingDaily() || gSettings.board.empty() || gSettings.name.empty()) return;
    sStartAsk ask;
    ask.board = gSettings.board;
    ask.name = gSettings.name;
    ask.daily = false;
    PlatformStartAsk(ask);
}

void DrawDailyEntry() {
    if (!gWorld.showSplash) return;
    QuadEnableBlend();
    QuadBlendFunc(GL_SRC_ALPHA, GL_ONE);
    const bool over = PointerOnLabel();
    QuadColor(1, over ? 1.0f : 0.85f, over ? 1.0f : 0.45f, 1);
    DrawGlyphText(kLabel, kLabelLeft, kLabelY, kLabelHeight);
    const std::string& note = gDaily.note;
    if (!note.empty()) {
        QuadColor(1, 1, 1, 0.85f);
        const float width = GlyphTextWidth(note, kNoteHeight);
        DrawGlyphText(note, kNoteRight - width, kLabelY, kNoteHeight);
    }
    QuadColor(1, 1, 1, 1);
    QuadDisableBlend();
}

std::string FinishedGameStartToken() { return PlayedStartToken(); }

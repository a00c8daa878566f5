/*
 * Connects the player's board settings to the platform's background sender. The command line's
 * choice waits in gChoice until StartBoard merges it into gSettings, so ChooseBoard must come
 * first. gStarted remembers whether the sender accepted its start; queuing, restarting and
 * stopping it depend on that.
 */
#include "core/board.h"

#include <iostream>

#include "app/launch.h"
#include "core/platform.h"
#include "core/volume.h"
#include "daily/daily_screen.h"

namespace {

sBoardChoice gChoice;
bool gStarted = false;

}  // namespace

void ChooseBoard(const sBoardChoice& choice) { gChoice = choice; }

void StartBoard() {
    // The given flags decide, not the values: an empty board, from --board off, still replaces the
    // stored one and leads to the return below.
    if (gChoice.boardGiven || gChoice.nameGiven) {
        sSettings next = gSettings;
        if (gChoice.boardGiven) next.board = gChoice.board;
        if (gChoice.nameGiven) next.name = gChoice.name;
        const bool changed = next.board != gSettings.board || next.name != gSettings.name;
        gSettings = next;
        // In the browser through its storage, as every other setting.
        if (changed) KeepSettings();
    }
    if (gSettings.board.empty()) return;
    if (gSettings.name.empty()) {
        std::cout << "board: no name to send games under (the World page takes one: W on the splash screen); nothing is sent"
                  << std::endl;
        return;
    }
    gStarted = PlatformBoardStart(gSettings.board);
}

void SetBoardName(const std::string& name) {
    gSettings.name = name;
    KeepSettings();
    // A name entered later can start the sending that StartBoard held back for want of one.
    if (!gStarted && !gSettings.board.empty()) gStarted = PlatformBoardStart(gSettings.board);
}

void RestartBoardSending() {
    if (!gStarted) return;
    PlatformBoardStop();
    gStarted = PlatformBoardStart(gSettings.board);
}

void SendFinishedGame(const std::string& runId, const std::string& replay) {
    if (gStarted && !runId.empty() && !replay.empty()) PlatformBoardQueue(runId, gSettings.name, replay, FinishedGameStartToken());
    else if (!gSettings.board.empty() && gSettings.name.empty())
        std::cout << "board: no name yet, so this game is not sent (the World page takes one: W on the splash screen)"
                  << std::endl;
}

void StopBoard() {
    PlatformWorldStop();
    if (gStarted) PlatformBoardStop();
    gStarted = false;
}

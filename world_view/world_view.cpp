/*
 * Runs the world board page: keys, pad and pointer choose a row or a period and ask for reads, all
 * through the shared gView. UpdateWorldView has to be called regularly, since it collects the
 * finished reads and drops those whose serial no longer matches. A replay that is accepted is
 * either stored as the ghost for a race or held until TakeWorldRunToWatch hands it out.
 */
#include "world_view/world_view.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "core/display.h"
#include "core/gamepad.h"
#include "core/input.h"
#include "core/platform.h"
#include "core/volume.h"
#include "base/keys.h"
#include "ghost/ghost.h"
#include "replay/replay_accept.h"
#include "replay/watch_mark.h"
#include "saves/identity_code.h"
#include "saves/player_files.h"
#include "world_view/world_view_state.h"

namespace {

int RowCount() { return static_cast<int>(gView.page.top.size() + gView.page.around.size()); }

void Choose(int row) {
    sWorldView& v = gView;
    const int n = RowCount();
    // Wraps at both ends: with 15 rows, -1 gives 14 and 15 gives 0.
    const int next = n == 0 ? 0 : (row + n) % n;
    // The message belongs to the row, so it survives choosing the same row again, as a resting
    // pointer does.
    if (next != v.chosen) v.why.clear();
    v.chosen = next;
}

void WatchChosen(bool race = false) {
    sWorldView& v = gView;
    const sWorldRow* row = ChosenWorldRow();
    // A nonzero watchSerial means a replay is still due, and only one is read at a time. Returning
    // before raceAsked is set keeps a second key from changing what the pending replay is for.
    if (row == nullptr || v.watchSerial != 0) return;
    v.raceAsked = race;
    if (row->id.empty()) {
        v.why = "the board gave no replay for this run";
        return;
    }
    v.why = "reading its replay...";
    // A copy, since a new page may replace the rows before the replay arrives.
    v.watched = *row;
    sWorldAsk ask;
    ask.board = v.page.ask.board;
    ask.replayId = row->id;
    ask.serial = v.watchSerial = ++v.serial;
    PlatformWorldAsk(ask);
}

// A run's replay came and waits for the records to watch it.
bool gWatchDue = false;

// The replay of the chosen run came: it is to be watched, or says why not.
void WatchCame(sWorldPage& page) {
    sWorldView& v = gView;
    // Cleared on success and failure alike, or WatchChosen would turn down the next request.
    v.watchSerial = 0;
    if (!page.reached) {
        v.why = "its replay could not be read: " + page.reason;
        std::cout << "world: " << v.watched.id << " cannot be watched (" << page.reason << ")" << std::endl;
        return;
    }
    const sRefusal refusal = AcceptReplay(page.replay, v.replay);
    if (refusal.Refused()) {
        PrintRefusal("world run " + v.watched.id, refusal);
        v.why = "cannot be watched: " + refusal.detail;
        std::cout << "world: " << v.watched.id << " cannot be watched (" << refusal.detail << ")" << std::endl;
        return;
    }
    v.why.clear();
    if (v.raceAsked) {
        // Kept among the player's files for the ghost's check to read, one at a time.
        std::string folder;
        // Path, folder and file must all succeed before ChooseGhost is called, so a failed write
        // leaves the ghost choice as it was.
        if (!PlayerFolderPath(PlayerFolder::kData, folder) || !MakeFolders(folder) ||
            !WriteFileSafely(folder + "/ghost.glowchain-replay", page.replay)) {
            v.why = "cannot be raced: its replay could not be kept";
            return;
        }
        ChooseGhost(folder + "/ghost.glowchain-replay", v.watched.id, v.watched.name);
        v.why = "raced in the next game";
        std::cout << "ghost chosen: " << v.watched.id << std::endl;
        return;
    }
    std::cout << "world: watching " << v.watched.id << " (" << v.watched.name << ", rank " << v.watched.rank << ")"
              << std::endl;
    char caption[64];
    std::snprintf(caption, sizeof caption, "%s, rank %d", v.watched.name.c_str(), v.watched.rank);
    SetWatchCaption(caption);
    gWatchDue = true;
}

void ChoosePeriod(int period) {
    const auto next = static_cast<eWorldPeriod>((period + kWorldPeriods) % kWorldPeriods);
    // The same period is not asked for again while its read is under way or done; F5 calls
    // AskWorldPage directly to read it anew.
    if (next == gView.period && (gView.loading || gView.loaded)) return;
    gView.period = next;
    AskWorldPage();
}

}  // namespace

void OpenWorldView() {
    AskWorldPage();
    if (!gSettings.board.empty() && gSettings.name.empty()) StartWorldTyping(false);
}

bool WorldViewKey(int sym) {
    switch (sym) {
    case kKey1:
    case kKey1 + 1:
    case kKey1 + 2:
    case kKey4:
        // The distance from kKey1 is the period's index, which relies on consecutive codes for the
        // digit keys.
        ChoosePeriod(sym - kKey1);
        return true;
    case 'p':
        ChoosePeriod(static_cast<int>(gView.period) + 1);
        return true;
    case kKeyF5:
        AskWorldPage();
        return true;
    case 'n':
        if (!gSettings.board.empty()) StartWorldTyping(false);
        return true;
    case 'i': {
        gView.showCode = !gView.showCode;
        std::string key;
        gView.code = gView.showCode && PlatformBoardKey(key) ? GroupedIdentityCode(key) : std::string();
        return true;
    }
    case 'k':
        StartWorldTyping(true);
        return true;
    case kKeyUp:
        Choose(gView.chosen - 1);
        return true;
    case kKeyDown:
        Choose(gView.chosen + 1);
        return true;
    case kKeyReturn:
    case kKeyPadEnter:
        WatchChosen();
        return true;
    case 'g':
        WatchChosen(true);
        return true;
    default:
        return false;
    }
}

bool WorldViewPad(const sPadState& pad, const sPadState& was) {
    // At most one action per frame, in the order of the tests below; comparing with was makes a
    // held button act once.
    const int step = PadRowStep(pad, was);
    if (pad.x && !was.x) {
        ChoosePeriod(static_cast<int>(gView.period) + 1);
    } else if (pad.a && !was.a) {
        WatchChosen();
    } else if (pad.y && !was.y) {
        WatchChosen(true);
    } else if (step != 0) {
        Choose(gView.chosen + step);
    } else {
        return false;
    }
    return true;
}

void WorldViewPointer(bool clicked) {
    const float x = MouseX() * 1024, y = MouseY() * 768;
    for (int i = 0; i < RowCount(); ++i) {
        const Vec2f at = WorldRowAt(i);
        if (x >= at.x - 8 && x <= at.x + 470 && std::fabs(y - at.y) <= kWorldRowStep / 2) {
            // Chosen before the click is handled, because WatchChosen works on the chosen row.
            Choose(i);
            if (clicked) WatchChosen();
            return;
        }
    }
}

// The pointer leads into gView and is no copy, so the next replay to arrive may overwrite what it
// shows. When nullptr is returned, rank is left as it was.
const sReplay* TakeWorldRunToWatch(int& rank) {
    if (!gWatchDue) return nullptr;
    gWatchDue = false;
    rank = gView.watched.rank;
    return &gView.replay;
}

void UpdateWorldView() {
    sWorldView& v = gView;
    sWorldPage page;
    while (PlatformWorldTake(page)) {
        if (!page.ask.replayId.empty()) {
            if (page.ask.serial == v.watchSerial) WatchCame(page);
            continue;
        }
        if (page.ask.serial != v.serial) continue;  // an older period's read
        v.loading = false;
        v.loaded = true;
        // The page is moved from here, so the lines below read v.page instead.
        TakeWorldPage(std::move(page));
        v.refusal = PlatformBoardRefusal();
        // The new page may have fewer rows; choosing again brings the index into range: 12 with 10
        // rows becomes 22 % 10 = 2.
        Choose(v.chosen);
        if (v.page.reached)
            std::cout << "world: " << v.page.top.size() << " rows from " << v.page.ask.board << " ("
                      << WorldPeriodName(v.page.ask.period) << ")" << std::endl;
        else
            std::cout << "world: " << v.page.ask.board << " not reached (" << v.page.reason << ")" << std::endl;
    }
}

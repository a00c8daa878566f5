#include "records/records.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>

#include "core/action_keys.h"
#include "core/frame.h"
#include "core/gamepad.h"
#include "core/input.h"
#include "core/platform.h"
#include "core/results.h"
#include "core/volume.h"
#include "base/keys.h"
#include "game/world.h"
#include "io/file_in.h"
#include "ghost/ghost.h"
#include "records/records_view.h"
#include "records/records_watch.h"
#include "render/framebuffer.h"
#include "saves/downloads.h"
#include "saves/player_files.h"
#include "saves/replay_folder.h"
#include "world_view/world_view.h"

namespace {

constexpr int kKeyQueue = 16;

// The screen's input between passes.
struct sRecordsInput {
    bool open = false;
    bool world = false;  // the world page shows
    bool holdEscape = false;
    int keys[kKeyQueue] = {};
    int keyCount = 0;
    float prevMouseX = -1, prevMouseY = -1;
};
sRecordsInput gInput;

// Back from watching: what came before it is old, and Escape held ends
// nothing more.
void AfterWatching() {
    gInput.holdEscape = true;
    gInput.keyCount = 0;
}

// A watching that started: true while it goes on a step a pass.
bool Watched(eWatching watching) {
    if (watching == eWatching::kOver) AfterWatching();
    return watching == eWatching::kGoing;
}

// A world run's replay, watched as a record is; the records come back after it.
void WatchWorldRun(const sReplay& replay, int rank) {
    SetWatchedReplay(replay);
    // Its end caption gives its rank on the board, not in the local table.
    // Marked first: played in one pass the watching is over, and the splash
    // screen's next game fresh, by the time StartWatching returns.
    WatchBoardRun(rank);
    Watched(StartWatching(false));
}

enum class eAsk { kNone, kOpen, kUp, kDown, kWatch, kBack, kRecordsPage, kWorldPage, kGhost, kExport };

bool TakeKey(int& sym) {
    sRecordsInput& in = gInput;
    if (in.keyCount == 0) return false;
    sym = in.keys[0];
    --in.keyCount;
    std::memmove(in.keys, in.keys + 1, sizeof(int) * static_cast<std::size_t>(in.keyCount));
    return true;
}

bool EscapeQueued() {
    const sRecordsInput& in = gInput;
    return std::find(in.keys, in.keys + in.keyCount, static_cast<int>(kKeyEscape)) != in.keys + in.keyCount;
}

eAsk KeyAsk(int sym) {
    if (IsActionKey(kActionRecords, sym)) return eAsk::kOpen;
    switch (sym) {
    case kKeyUp:
        return eAsk::kUp;
    case kKeyDown:
        return eAsk::kDown;
    case kKeyReturn:
    case kKeyPadEnter:
        return eAsk::kWatch;
    case 'g':
        return eAsk::kGhost;
    case 'x':
        return eAsk::kExport;
    case kKeyEscape:
        return eAsk::kBack;
    case kKeyLeft:
        return eAsk::kRecordsPage;
    case kKeyRight:
        return eAsk::kWorldPage;
    default:
        return IsActionKey(kActionWorld, sym) ? eAsk::kWorldPage : eAsk::kNone;
    }
}

// The pad's buttons and stick, on the frame they go down.
eAsk PadAsk(const sPadState& pad, const sPadState& was) {
    if (pad.y && !was.y) return eAsk::kOpen;
    if (pad.a && !was.a) return eAsk::kWatch;
    if (pad.b && !was.b) return eAsk::kBack;
    if ((pad.leftShoulder && !was.leftShoulder) || (pad.dpadLeft && !was.dpadLeft)) return eAsk::kRecordsPage;
    if ((pad.rightShoulder && !was.rightShoulder) || (pad.dpadRight && !was.dpadRight)) return eAsk::kWorldPage;
    const int step = PadRowStep(pad, was);
    if (step < 0) return eAsk::kUp;
    if (step > 0) return eAsk::kDown;
    return eAsk::kNone;
}

// Anything on the pad away from rest: the splash screen is not left alone.
bool PadTouched(const sPadState& pad) {
    return AnyPadButton(pad) || pad.rightTrigger > kTriggerRelease || std::fabs(pad.leftX) > kPadDeadZone ||
           std::fabs(pad.leftY) > kPadDeadZone || std::fabs(pad.rightX) > kPadDeadZone ||
           std::fabs(pad.rightY) > kPadDeadZone;
}

// The chosen row's run as the next game's ghost.
void RaceChosenRow() {
    const sRecordsView& v = gRecordsView;
    if (v.count == 0) return;
    std::string path;
    const sRefusal refusal = ReadRowReplay(v.rows[v.chosen].name, path);
    gRecordsView.refusal = refusal.kind;
    if (refusal.Refused()) {
        if (!path.empty()) PrintRefusal(path, refusal);
        return;
    }
    ChooseGhost(path, v.rows[v.chosen].name, gSettings.name.empty() ? std::string("you") : gSettings.name);
    std::cout << "ghost chosen: " << v.rows[v.chosen].name << std::endl;
}

// The chosen row's replay, as it is, into the downloads folder under a
// readable name; nothing there is ever written over.
void ExportChosenRow() {
    const sRecordsView& v = gRecordsView;
    if (v.count == 0) return;
    const sRecordRow& row = v.rows[v.chosen];
    std::string path, bytes;
    if (!ReplayFilePath(row.name, path) || !ReadFileWithin(path, kReplayFileLimit, bytes) || bytes.empty()) {
        std::cout << "export: no replay was kept of this game" << std::endl;
        return;
    }
    std::string folder;
    if (!DownloadFolder(folder)) {
        std::cout << "export: no home folder to export to" << std::endl;
        return;
    }
    // glowchain-2026-12-14-total-6052: the day it was played and its total.
    std::string base = "glowchain";
    if (row.known) base += std::string("-") + row.text[5] + "-total-" + row.text[1];
    if (row.name == "last") base += "-last";
    for (char& c : base)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-')) c = '-';
    const std::string to = FreeExportPath(folder, base);
    if (to.empty() || !WriteFileSafely(to, bytes)) {
        std::cout << "export: could not write to " << folder << std::endl;
        return;
    }
    std::cout << "export: " << to << std::endl;
}

void WatchChosenRow() {
    const sRecordsView& v = gRecordsView;
    if (v.count == 0) return;  // no game played yet: nothing to watch
    std::string path;
    const sRefusal refusal = ReadRowReplay(v.rows[v.chosen].name, path);
    gRecordsView.refusal = refusal.kind;
    if (refusal.Refused()) {
        if (!path.empty()) PrintRefusal(path, refusal);
        return;
    }
    Watched(StartWatching(false));
}

// One of the view's commands.
void Act(eAsk ask) {
    sRecordsInput& in = gInput;
    switch (ask) {
    case eAsk::kRecordsPage:
        in.world = false;
        break;
    case eAsk::kWorldPage:
        if (!in.world) OpenWorldView();
        in.world = true;
        gRecordsView.refusal = eRefusal::kNone;
        break;
    case eAsk::kUp:
        ChooseRecordRow(gRecordsView.chosen - 1);
        break;
    case eAsk::kDown:
        ChooseRecordRow(gRecordsView.chosen + 1);
        break;
    case eAsk::kWatch:
        WatchChosenRow();
        break;
    case eAsk::kGhost:
        RaceChosenRow();
        break;
    case eAsk::kExport:
        ExportChosenRow();
        break;
    case eAsk::kBack:
        in.open = false;
        gRecordsView.refusal = eRefusal::kNone;
        in.holdEscape = true;
        RestartDemoWait();
        break;
    default:
        break;
    }
}

// The world page takes no row commands of the records'.
bool RowAsk(eAsk ask) { return ask == eAsk::kUp || ask == eAsk::kDown || ask == eAsk::kWatch || ask == eAsk::kGhost ||
                                  ask == eAsk::kExport; }

// The splash screen with the records closed: true when the records open
// (the pass is theirs); false when the splash screen's own frame runs.
bool ClosedPass(const sPadState& pad, const sPadState& was, bool touched, unsigned nowTicks) {
    sRecordsInput& in = gInput;
    bool open = IsMouseClicked() && PointerOnRecordsLabel();
    bool world = false;
    int sym = 0;
    while (!open && TakeKey(sym)) {
        world = IsActionKey(kActionWorld, sym);  // straight to the world page
        open = world || KeyAsk(sym) == eAsk::kOpen;
    }
    if (!open) open = PadAsk(pad, was) == eAsk::kOpen;
    if (!open) {
        in.keyCount = 0;
        // After the demo the splash screen's own frame runs, from input taken afresh.
        return DemoDue(touched, nowTicks) && Watched(RunDemo());
    }
    in.open = true;
    in.world = false;
    gRecordsView.refusal = eRefusal::kNone;
    LoadRecordRows();
    if (world) Act(eAsk::kWorldPage);
    return true;
}

// The records open: keys first, in the order they came, then the pad, then
// the pointer. A replay watched ends the pass's input: what came before it is old.
void OpenPass(const sPadState& pad, const sPadState& was, bool moved) {
    sRecordsInput& in = gInput;
    int sym = 0;
    eAsk ask = eAsk::kNone;
    while (in.open && ask != eAsk::kWatch && TakeKey(sym)) {
        if (in.world && WorldViewKey(sym)) continue;
        ask = KeyAsk(sym);
        if (in.world && RowAsk(ask)) ask = eAsk::kNone;
        // An Escape that came right after in the same frame would end the
        // watching at once: the records stay, and that Escape is spent.
        if (ask == eAsk::kWatch && EscapeQueued()) {
            while (TakeKey(sym) && sym != kKeyEscape) {
            }
            ask = eAsk::kNone;
        }
        Act(ask);
    }
    if (in.open && ask != eAsk::kWatch && !(in.world && WorldViewPad(pad, was))) {
        ask = PadAsk(pad, was);
        // Y opens the records; on a row it races it.
        if (ask == eAsk::kOpen) ask = eAsk::kGhost;
        if (!(in.world && RowAsk(ask))) Act(ask);
    }
    const int tab = IsMouseClicked() ? TabUnderPointer() : -1;
    if (in.open && tab >= 0) {
        Act(tab == 1 ? eAsk::kWorldPage : eAsk::kRecordsPage);
    } else if (in.open && in.world && (moved || IsMouseClicked())) {
        WorldViewPointer(IsMouseClicked());
    } else if (in.open && !in.world && ask != eAsk::kWatch && (moved || IsMouseClicked())) {
        const int row = RecordRowUnderPointer();
        if (row >= 0) {
            ChooseRecordRow(row);
            if (IsMouseClicked()) Act(eAsk::kWatch);
        }
    }
}

}  // namespace

void InitRecords() {
    KeepSplashScreen();
    gInput = sRecordsInput();
    gRecordsView = sRecordsView();
}

void NoteRecordsKey(int sym) {
    sRecordsInput& in = gInput;
    if (!gWorld.showSplash || in.keyCount >= kKeyQueue) return;
    in.keys[in.keyCount++] = sym;
}

bool EscapeHeldOver() {
    if (gInput.holdEscape && !IsKeyDown(kKeyEscape)) gInput.holdEscape = false;
    return gInput.holdEscape;
}

bool RecordsWatching() { return Watching(); }

bool RecordsOpen() { return gInput.open; }

bool RecordsWatchPass() {
    const eWatching watching = WatchingPass();
    if (watching == eWatching::kOver) AfterWatching();
    return watching != eWatching::kNone;
}

bool RecordsPass(unsigned nowTicks) {
    sRecordsInput& in = gInput;
    // The pad as this frame's snapshot read it, against the one before.
    const sPadState& pad = gPadState;
    const sPadState& was = gPrevPadState;
    const bool moved = MouseX() != in.prevMouseX || MouseY() != in.prevMouseY;
    in.prevMouseX = MouseX();
    in.prevMouseY = MouseY();
    const bool touched = in.keyCount > 0 || IsMouseDown() || moved || PadTouched(pad);

    if (!in.open) {
        if (!ClosedPass(pad, was, touched, nowTicks)) return false;
    } else {
        OpenPass(pad, was, moved);
    }
    // A world run's replay may have come: watched from here.
    if (in.open && in.world) {
        UpdateWorldView();
        int rank = 0;
        if (const sReplay* run = TakeWorldRunToWatch(rank)) WatchWorldRun(*run, rank);
    }
    // A replay begun here has the frame clock at its own start.
    if (Watching()) return true;
    // The time spent in the records is no part of the next game's; the
    // splash screen comes back in the next pass.
    HoldFrameClock(nowTicks);
    if (in.world) {
        DrawWorldView();
        gFrameBuffer.Unbind();
        return true;
    }
    DrawRecordsView(SDL_GetTicks());
    return true;
}

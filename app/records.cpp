#include "app/records.h"

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <streambuf>

#include "app/frame.h"
#include "app/input.h"
#include "app/pause.h"
#include "app/platform.h"
#include "app/playback.h"
#include "app/results.h"
#include "app/shell.h"
#include "app/volume.h"
#include "app/world_view.h"
#include "audio/audio.h"
#include "fx/particles.h"
#include "game/random.h"
#include "game/world.h"
#include "io/file_in.h"
#include "render/caption.h"
#include "render/draw.h"
#include "render/framebuffer.h"
#include "render/texture.h"
#include "saves/player_files.h"
#include "saves/replay_folder.h"

namespace {

constexpr unsigned kDemoWaitDefaultMs = 60000;
constexpr int kRows = kScoreTableRows + 1;  // the table and the last game
constexpr int kKeyQueue = 16;

// The view's layout in playfield units (y up).
constexpr float kFirstRowY = 600, kRowStep = 44, kRowHalf = 21;
constexpr float kHeadY = 652, kTitleY = 712;
const Vec2f kDigit(18, 36);
// The first character's centre of each column: rank, total, cleared, level,
// seconds, date.
constexpr float kColumnX[6] = {100, 200, 400, 510, 610, 740};
constexpr int kColumnChars[6] = {2, 7, 1, 1, 3, 10};
const char* const kHeads[6] = {"Head rank.png", "Head total.png", "Head cleared.png",
                               "Head level.png", "Head time.png",  "Head date.png"};
// The label on the splash screen, top left, clear of the title; the marks
// of a watched game stand in the same place.
const Vec2f kLabelAt = kRecordsLabelAt, kLabelSize = kRecordsLabelSize;

struct sRecordRow {
    std::string name;  // its replay's name in the folder: the row's id, or "last"
    int rank = 0;      // 0: the last game's row
    bool known = false;  // the numbers are known: a row of the table, or the last game found in it
    bool newest = false;
    char text[6][16] = {};
};

struct sRecords {
    bool open = false;
    sRecordRow rows[kRows];
    int count = 0;
    int chosen = 0;
    const char* reason = nullptr;  // why the chosen row cannot be watched
    unsigned idleSince = 0;
    bool idleStarted = false;
    unsigned demoWaitMs = kDemoWaitDefaultMs;
    bool holdEscape = false;
    int keys[kKeyQueue] = {};
    int keyCount = 0;
    sPadState prevPad;
    float prevMouseX = -1, prevMouseY = -1;
    bool watching = false;  // a replay watched a step a pass (the browser)
    bool demo = false;
    bool world = false;  // the world page shows
};
sRecords gRecords;

// The splash screen's world as start-up left it, put back after watching.
struct sSplashState {
    sGameWorld world;
    std::string levelFolder;
};
sSplashState gSplash;

// What the splash screen had besides the world when watching began.
struct sAside {
    int elapsedMs = 0;
    float musicIntensity = 0;
    sRandomState random = {};
    std::vector<float> effects;
};

// The game's lines go nowhere during a demo.
class cNullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c == traits_type::eof() ? 0 : c; }
};
cNullBuffer gNullBuffer;

// A replay read for watching: kept, so that watching allocates once.
sReplay gWatched;
sAside gAside;
std::streambuf* gConsole = nullptr;

std::string ReplayPath(const std::string& name) {
    std::string data;
    if (!PlayerFolderPath(PlayerFolder::kData, data)) return std::string();
    return data + "/replays/" + name;
}

std::string ReadReplayBytes(const std::string& name) {
    std::string bytes;
    const std::string path = ReplayPath(name);
    if (path.empty() || !IsReplayName(name) || !ReadFileWithin(path, kReplayFileLimit, bytes)) bytes.clear();
    return bytes;
}

void FillRowText(sRecordRow& out, const sScoreRow& row, int rank) {
    std::snprintf(out.text[0], sizeof out.text[0], "%d", rank);
    std::snprintf(out.text[1], sizeof out.text[1], "%d", row.total);
    std::snprintf(out.text[2], sizeof out.text[2], "%d", row.cleared);
    std::snprintf(out.text[3], sizeof out.text[3], "%d", row.level);
    std::snprintf(out.text[4], sizeof out.text[4], "%d", row.seconds);
    std::snprintf(out.text[5], sizeof out.text[5], "%s", RecordsDate(row.date).c_str());
    out.known = true;
}

// The last game's replay as bytes (empty when it cannot be read); false when
// there is no such file: no game was played here yet.
bool ReadLastReplay(std::string& bytes) {
    const std::string path = ReplayPath("last");
    return !path.empty() && ReadFileIn(path, kReplayFileLimit, bytes) != FileInResult::kMissing;
}

// The table as it is now and, once a game was played, the last game; the row
// whose replay is the last game's is the most recent game, marked.
void LoadRows() {
    sRecords& r = gRecords;
    const ScoreTable table = ScoreTableNow();
    std::string last;
    const bool played = ReadLastReplay(last);
    r.count = 0;
    int lastRow = -1;
    for (std::size_t i = 0; i < table.size() && r.count < kScoreTableRows; ++i) {
        sRecordRow& row = r.rows[r.count];
        row = sRecordRow();
        row.name = table[i].id;
        row.rank = static_cast<int>(i) + 1;
        FillRowText(row, table[i], row.rank);
        if (lastRow < 0 && !last.empty() && ReadReplayBytes(row.name) == last) {
            row.newest = true;
            lastRow = r.count;
        }
        ++r.count;
    }
    if (played) {
        sRecordRow& row = r.rows[r.count++];
        row = sRecordRow();
        row.name = "last";
        if (lastRow >= 0) {
            std::memcpy(row.text, r.rows[lastRow].text, sizeof row.text);
            row.known = true;
            row.newest = true;
        }
    }
    r.chosen = std::clamp(r.chosen, 0, std::max(r.count - 1, 0));
}

float RowY(int i) { return kFirstRowY - kRowStep * static_cast<float>(i); }

int RowUnderPointer() {
    const float x = MouseX() * 1024, y = MouseY() * 768;
    if (x < 24 || x > 1000) return -1;
    for (int i = 0; i < gRecords.count; ++i) {
        if (std::fabs(y - RowY(i)) <= kRowHalf) return i;
    }
    return -1;
}

bool PointerOnLabel() {
    const float x = MouseX() * 1024, y = MouseY() * 768;
    return std::fabs(x - kLabelAt.x) <= kLabelSize.x / 2 && std::fabs(y - kLabelAt.y) <= kLabelSize.y / 2;
}

// Characters of the game's digits: 0-9 and "-".
void DrawText(const char* text, float x, float y) {
    static std::string name = "0-9/?.png";
    for (int i = 0; text[i] != '\0'; ++i) {
        name[4] = text[i];
        GetTexture(name)->Bind(0);
        DrawQuad(Vec2f(x + static_cast<float>(i) * kDigit.x, y), kDigit);
    }
}

float ColumnMiddle(int column) {
    return kColumnX[column] + kDigit.x * (static_cast<float>(kColumnChars[column]) - 1) * 0.5f;
}

void DrawRecordsView(unsigned nowTicks) {
    const sRecords& r = gRecords;
    DrawRecordsPanel();
    if (r.count > 0) {
        GetTexture("Records row.png")->Bind(0);
        DrawQuad(Vec2f(512, RowY(r.chosen)), Vec2f(968, 2 * kRowHalf));
    }

    DrawRecordsTabs(false);
    QuadBlendFunc(GL_SRC_ALPHA, GL_ONE);
    GetTexture("Label records.png")->Bind(0);
    DrawQuad(Vec2f(512, kTitleY), Vec2f(384, 96));
    for (int c = 0; c < 6; ++c) {
        GetTexture(kHeads[c])->Bind(0);
        DrawQuad(Vec2f(ColumnMiddle(c), kHeadY), Vec2f(128, 32));
    }
    for (int i = 0; i < r.count; ++i) {
        const sRecordRow& row = r.rows[i];
        const float y = RowY(i);
        if (row.newest) {
            GetTexture("Marker.png")->Bind(0);
            DrawQuad(Vec2f(44, y), Vec2f(26, 26));
        }
        if (row.rank == 0) {
            GetTexture("Label last game.png")->Bind(0);
            DrawQuad(Vec2f(150, y), Vec2f(168, 42));
        }
        if (!row.known) {
            GetTexture("Label not ranked.png")->Bind(0);
            DrawQuad(Vec2f(560, y), Vec2f(352, 44));
            continue;
        }
        for (int c = row.rank == 0 ? 2 : 0; c < 6; ++c) DrawText(row.text[c], kColumnX[c], y);
    }
    if (r.reason != nullptr) {
        GetTexture(r.reason)->Bind(0);
        DrawQuad(Vec2f(512, 92), Vec2f(576, 72));
    }
    GetTexture("Records hint.png")->Bind(0);
    DrawQuad(Vec2f(512, 36), Vec2f(768, 48));
    DrawVolumeLevel(nowTicks);
    gFrameBuffer.Unbind();
}

// ---- Watching ---------------------------------------------------------------

sAside SetSplashAside() {
    sAside aside;
    aside.elapsedMs = gElapsedMs;
    aside.musicIntensity = gMusicIntensity;
    aside.random = SaveRandomState();
    SaveParticleState(aside.effects);
    // The replay's first frame reads from a snapshot with nothing held, as at a start.
    std::fill(gKeys.begin(), gKeys.end(), 0);
    gMouseDown = false;
    gPad = sPadInput();
    return aside;
}

// The splash screen exactly as before watching; what the devices hold now is
// old news, and Escape held ends nothing more.
void PutSplashBack(const sAside& aside) {
    gWorld = gSplash.world;
    gLevelFolder = gSplash.levelFolder;
    gEndCaptionShown = false;
    gCaptionQueue.clear();
    gQuit = false;
    SetPaused(false);
    ForgetGameRun();
    gElapsedMs = aside.elapsedMs;
    gMusicIntensity = aside.musicIntensity;
    RestoreRandomState(aside.random);
    RestoreParticleState(aside.effects);
    HoldFrameClock(SDL_GetTicks());
    SetMusicMix(gMusicIntensity);
    SetMusicHalved(false);
    SetWatchMark(eWatchMark::kNone);
    SetPausedEscapeGoesBack(false);
    UpdateInput();
    UpdateInput();
    gRecords.holdEscape = true;
    gRecords.keyCount = 0;
    gRecords.idleStarted = false;
}

// Reads a row's replay as --replay does; when it cannot be played, its line
// (the one --replay prints) and the label that says why on screen.
bool LoadRowReplay(const std::string& name, sReplay& replay, std::string& line, const char*& reason) {
    reason = "Reason missing.png";
    line.clear();
    if (!IsReplayName(name)) return false;
    const std::string path = ReplayPath(name);
    if (path.empty()) return false;
    std::ostringstream said;
    std::streambuf* console = std::cerr.rdbuf(said.rdbuf());
    const bool loaded = LoadReplay(path, replay);
    std::cerr.rdbuf(console);
    if (loaded) return true;
    line = said.str();
    while (!line.empty() && line.back() == '\n') line.pop_back();
    const std::string lead = "replay " + path + ": ";
    const std::string why = line.rfind(lead, 0) == 0 ? line.substr(lead.size()) : line;
    auto starts = [&](const char* text) { return why.rfind(text, 0) == 0; };
    if (starts("no such file")) {
        reason = "Reason missing.png";
    } else if (starts("replay format version") || starts("recorded by glowchain")) {
        reason = "Reason version.png";
    } else if (starts("recorded with other level files")) {
        reason = "Reason levels.png";
    } else {
        reason = "Reason damaged.png";
    }
    return false;
}

void FinishWatching() {
    sRecords& r = gRecords;
    if (r.demo) {
        std::cout.rdbuf(gConsole);
        SilenceEffects(false);
    }
    r.watching = false;
    r.demo = false;
    PutSplashBack(gAside);
}

// Watches gWatched: whole, here, where the platform's loop may wait; else a
// step in each pass from now on (RecordsWatchPass).
void StartWatching(bool demo) {
    sRecords& r = gRecords;
    gAside = SetSplashAside();
    SetWatchMark(demo ? eWatchMark::kDemo : eWatchMark::kReplay);
    SetPausedEscapeGoesBack(true);
    r.demo = demo;
    if (demo) {
        SilenceEffects(true);
        gConsole = std::cout.rdbuf(&gNullBuffer);
    }
    if (PlatformWatchesInPass()) {
        WatchReplay(gWatched, demo);
        FinishWatching();
        return;
    }
    BeginWatching(gWatched, demo);
    r.watching = true;
}

void WatchChosenRow() {
    sRecords& r = gRecords;
    if (r.count == 0) return;  // no game played yet: nothing to watch
    const sRecordRow& row = r.rows[r.chosen];
    std::string line;
    const char* reason = nullptr;
    if (!LoadRowReplay(row.name, gWatched, line, reason)) {
        if (!line.empty()) std::cerr << line << std::endl;
        r.reason = reason;
        return;
    }
    r.reason = nullptr;
    StartWatching(false);
}

void RunDemo() {
    const ScoreTable table = ScoreTableNow();
    const std::string name = table.empty() ? std::string("last") : table.front().id;
    std::string line;
    const char* reason = nullptr;
    // Nothing to show: the demo stays away, quietly.
    if (!LoadRowReplay(name, gWatched, line, reason)) return;
    std::cout << "demo: " << name << std::endl;
    StartWatching(true);
}

// ---- Input ------------------------------------------------------------------

enum class eAsk { kNone, kOpen, kUp, kDown, kWatch, kBack, kRecordsPage, kWorldPage };

bool TakeKey(int& sym) {
    sRecords& r = gRecords;
    if (r.keyCount == 0) return false;
    sym = r.keys[0];
    --r.keyCount;
    std::memmove(r.keys, r.keys + 1, sizeof(int) * static_cast<std::size_t>(r.keyCount));
    return true;
}

bool EscapeQueued() {
    const sRecords& r = gRecords;
    return std::find(r.keys, r.keys + r.keyCount, static_cast<int>(SDLK_ESCAPE)) != r.keys + r.keyCount;
}

eAsk KeyAsk(int sym) {
    switch (sym) {
    case SDLK_TAB:
        return eAsk::kOpen;
    case SDLK_UP:
        return eAsk::kUp;
    case SDLK_DOWN:
        return eAsk::kDown;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return eAsk::kWatch;
    case SDLK_ESCAPE:
        return eAsk::kBack;
    case SDLK_LEFT:
        return eAsk::kRecordsPage;
    case SDLK_RIGHT:
    case SDLK_w:
        return eAsk::kWorldPage;
    default:
        return eAsk::kNone;
    }
}

// The pad's buttons and stick, on the frame they go down.
eAsk PadAsk(const sPadState& pad, const sPadState& was) {
    const bool up = pad.dpadUp || pad.leftY > 0.5f, wasUp = was.dpadUp || was.leftY > 0.5f;
    const bool down = pad.dpadDown || pad.leftY < -0.5f, wasDown = was.dpadDown || was.leftY < -0.5f;
    if (pad.y && !was.y) return eAsk::kOpen;
    if (pad.a && !was.a) return eAsk::kWatch;
    if (pad.b && !was.b) return eAsk::kBack;
    if ((pad.leftShoulder && !was.leftShoulder) || (pad.dpadLeft && !was.dpadLeft)) return eAsk::kRecordsPage;
    if ((pad.rightShoulder && !was.rightShoulder) || (pad.dpadRight && !was.dpadRight)) return eAsk::kWorldPage;
    if (up && !wasUp) return eAsk::kUp;
    if (down && !wasDown) return eAsk::kDown;
    return eAsk::kNone;
}

bool PadTouched(const sPadState& pad) {
    return pad.a || pad.b || pad.x || pad.y || pad.start || pad.rightShoulder || pad.leftShoulder ||
           pad.dpadUp || pad.dpadDown || pad.dpadLeft || pad.dpadRight || pad.rightTrigger > 0.3f || std::fabs(pad.leftX) > kPadDeadZone ||
           std::fabs(pad.leftY) > kPadDeadZone || std::fabs(pad.rightX) > kPadDeadZone ||
           std::fabs(pad.rightY) > kPadDeadZone;
}

void Choose(int row) {
    sRecords& r = gRecords;
    const int chosen = std::clamp(row, 0, std::max(r.count - 1, 0));
    if (chosen != r.chosen) r.reason = nullptr;
    r.chosen = chosen;
}

// One of the view's commands.
void Act(eAsk ask) {
    sRecords& r = gRecords;
    switch (ask) {
    case eAsk::kRecordsPage:
        r.world = false;
        break;
    case eAsk::kWorldPage:
        if (!r.world) OpenWorldView();
        r.world = true;
        r.reason = nullptr;
        break;
    case eAsk::kUp:
        Choose(r.chosen - 1);
        break;
    case eAsk::kDown:
        Choose(r.chosen + 1);
        break;
    case eAsk::kWatch:
        WatchChosenRow();
        break;
    case eAsk::kBack:
        r.open = false;
        r.reason = nullptr;
        r.holdEscape = true;
        r.idleStarted = false;
        break;
    default:
        break;
    }
}

}  // namespace

unsigned DemoWaitMs(const char* seconds) {
    if (seconds == nullptr || *seconds == '\0' || std::strlen(seconds) > 4) return kDemoWaitDefaultMs;
    unsigned value = 0;
    for (const char* c = seconds; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return kDemoWaitDefaultMs;
        value = value * 10 + static_cast<unsigned>(*c - '0');
    }
    return value >= 1 && value <= 3600 ? value * 1000 : kDemoWaitDefaultMs;
}

std::string RecordsDate(const std::string& date) {
    if (date.size() < 10 || date[4] != '-' || date[7] != '-') return std::string();
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (date[static_cast<std::size_t>(i)] < '0' || date[static_cast<std::size_t>(i)] > '9') return std::string();
    }
    return date.substr(0, 10);
}

void InitRecords() {
    gSplash.world = gWorld;
    gSplash.levelFolder = gLevelFolder;
    gRecords = sRecords();
    gRecords.demoWaitMs = DemoWaitMs(std::getenv("GLOWCHAIN_DEMO_SECONDS"));
}

void NoteRecordsKey(int sym) {
    sRecords& r = gRecords;
    if (!gWorld.showSplash || r.keyCount >= kKeyQueue) return;
    r.keys[r.keyCount++] = sym;
}

bool EscapeHeldOver() {
    if (gRecords.holdEscape && !IsKeyDown(27)) gRecords.holdEscape = false;
    return gRecords.holdEscape;
}

// The browser shows a few recorded frames at the most in each of its passes.
constexpr int kFramesPerPass = 4;

bool RecordsWatching() { return gRecords.watching; }

void WatchFromRecords(const sReplay& replay) {
    gWatched = replay;
    StartWatching(false);
}

bool RecordsWatchPass() {
    if (!gRecords.watching) return false;
    if (WatchPass(kFramesPerPass) >= 0) FinishWatching();
    return true;
}

bool RecordsPass(unsigned nowTicks) {
    sRecords& r = gRecords;
    sPadState pad;
    PlatformReadPad(pad);
    const sPadState was = r.prevPad;
    r.prevPad = pad;
    const bool moved = MouseX() != r.prevMouseX || MouseY() != r.prevMouseY;
    r.prevMouseX = MouseX();
    r.prevMouseY = MouseY();
    const bool touched = r.keyCount > 0 || IsMouseDown() || moved || PadTouched(pad);

    if (!r.open) {
        bool open = IsMouseClicked() && PointerOnLabel();
        bool world = false;
        int sym = 0;
        while (!open && TakeKey(sym)) {
            world = sym == SDLK_w;  // straight to the world page
            open = world || KeyAsk(sym) == eAsk::kOpen;
        }
        if (!open) open = PadAsk(pad, was) == eAsk::kOpen;
        if (open) {
            r.open = true;
            r.reason = nullptr;
            r.world = false;
            LoadRows();
            if (world) Act(eAsk::kWorldPage);
        } else {
            r.keyCount = 0;
            if (touched || !r.idleStarted) {
                r.idleStarted = true;
                r.idleSince = nowTicks;
            }
            // After the demo the splash screen's own frame runs, from input taken afresh.
            if (gSettings.demo && nowTicks - r.idleSince >= r.demoWaitMs) {
                r.idleStarted = false;
                RunDemo();
                if (r.watching) return true;
            }
            return false;
        }
    } else {
        // Keys first, in the order they came; a replay watched ends the pass's
        // input: what came before it is old.
        int sym = 0;
        eAsk ask = eAsk::kNone;
        while (r.open && ask != eAsk::kWatch && TakeKey(sym)) {
            if (r.world && WorldViewKey(sym)) continue;
            ask = KeyAsk(sym);
            if (r.world && (ask == eAsk::kUp || ask == eAsk::kDown || ask == eAsk::kWatch)) ask = eAsk::kNone;
            // An Escape that came right after in the same frame would end the
            // watching at once: the records stay, and that Escape is spent.
            if (ask == eAsk::kWatch && EscapeQueued()) {
                while (TakeKey(sym) && sym != SDLK_ESCAPE) {
                }
                ask = eAsk::kNone;
            }
            Act(ask);
        }
        if (r.open && ask != eAsk::kWatch && !(r.world && WorldViewPad(pad, was))) {
            ask = PadAsk(pad, was);
            if (!(r.world && (ask == eAsk::kUp || ask == eAsk::kDown || ask == eAsk::kWatch))) Act(ask);
        }
        const int tab = IsMouseClicked() ? TabUnderPointer() : -1;
        if (r.open && tab >= 0) {
            Act(tab == 1 ? eAsk::kWorldPage : eAsk::kRecordsPage);
        } else if (r.open && r.world && (moved || IsMouseClicked())) {
            WorldViewPointer(IsMouseClicked());
        } else if (r.open && !r.world && ask != eAsk::kWatch && (moved || IsMouseClicked())) {
            const int row = RowUnderPointer();
            if (row >= 0) {
                Choose(row);
                if (IsMouseClicked()) Act(eAsk::kWatch);
            }
        }
    }
    // A world run's replay may have come: watched from here.
    if (r.open && r.world) UpdateWorldView();
    // A replay begun here has the frame clock at its own start.
    if (r.watching) return true;
    // The time spent in the records is no part of the next game's; the
    // splash screen comes back in the next pass.
    HoldFrameClock(nowTicks);
    if (r.world) {
        DrawWorldView();
        gFrameBuffer.Unbind();
        return true;
    }
    DrawRecordsView(SDL_GetTicks());
    return true;
}


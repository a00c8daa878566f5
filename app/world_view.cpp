/*
 * Runs the page that shows a world board: it asks the platform for rows or a replay, takes the
 * answers later and draws what it holds. Input and drawing share gView. Opening the page, a new
 * period or a new name sends a read with a fresh serial; UpdateWorldView takes the answers and
 * drops those no longer awaited, so the page fills only if it keeps being called. Watching a row
 * sends a second kind of read, whose replay must be accepted before it plays.
 */
#include "app/world_view.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "app/gamepad.h"
#include "app/board.h"
#include "app/display.h"
#include "app/input.h"
#include "app/platform.h"
#include "app/replay_accept.h"
#include "app/records.h"
#include "app/volume.h"
#include "app/watch_mark.h"
#include "net/world_rows.h"
#include "saves/board_identity.h"
#include "saves/identity_code.h"
#include "render/draw.h"
#include "render/texture.h"

namespace {

// The letters: height to width, as the generated images are drawn (64 by 128,
// the ink a little narrower than the cell).
constexpr float kLetterAspect = 0.5f, kLetterAdvance = 0.46f;
const float kTabY = 736, kTabX[2] = {300, 724};
const Vec2f kTabSize(240, 60);

// Both kinds of read take their number from serial: an answer counts only while its number matches
// the one awaited. loaded means an answer came, even one that did not reach the board;
// page.reached tells the two apart.
struct sWorldView {
    eWorldPeriod period = eWorldPeriod::kAll;
    unsigned serial = 0;
    bool loading = false;
    bool loaded = false;
    sWorldPage page;
    int localWaiting = 0;
    int chosen = 0;              // of the top rows, then the rows around the player
    unsigned watchSerial = 0;    // the replay asked for, 0 when none
    sWorldRow watched;           // its row
    std::string why;             // why the chosen row cannot be watched
    sReplay replay;
    bool typing = false;
    bool typingCode = false;  // the identity code, else the name
    std::string typed;
    bool showCode = false;
    std::string code;  // grouped, while shown
    std::string problem;  // why the name typed was not taken
};
sWorldView gView;

const char* const kPeriodWords[kWorldPeriods] = {"all time", "this week", "today"};

// Starts a fresh read and returns at once. The old page stays in gView, but loaded being false
// hides its rows until the answer is in. With no board set, only the local count is renewed.
void Ask() {
    sWorldView& v = gView;
    v.localWaiting = PlatformWaitingRuns();
    v.loaded = false;
    if (gSettings.board.empty()) return;
    sWorldAsk ask;
    ask.board = gSettings.board;
    ask.name = gSettings.name;
    ask.period = v.period;
    // Raising the number makes an answer to an earlier page read stale, so a slow reply for the
    // old period cannot replace the new one.
    ask.serial = ++v.serial;
    v.loading = true;
    PlatformWorldAsk(ask);
}

// Rows hang below a heading at kTop, kStep apart, in two columns. The text in DrawWorldView has
// the left edges 40 and 540 as literals, so a change here must be made there too, or the highlight
// and the pointer miss the letters.
const float kTop = 630, kStep = 26, kLeft = 40, kRight = 540;

int RowCount() { return static_cast<int>(gView.page.top.size() + gView.page.around.size()); }

// One index runs through both lists: with 10 top rows, 9 is the last of them and 10 the first
// around the player. The pointer leads into gView.page and goes stale when a new page is moved in.
const sWorldRow* ChosenRow() {
    const sWorldView& v = gView;
    const auto at = static_cast<std::size_t>(v.chosen);
    if (v.chosen < 0) return nullptr;
    if (at < v.page.top.size()) return &v.page.top[at];
    if (at - v.page.top.size() < v.page.around.size()) return &v.page.around[at - v.page.top.size()];
    return nullptr;
}

// Where row i stands: its left edge and its middle.
Vec2f RowAt(int i) {
    const int top = static_cast<int>(gView.page.top.size());
    if (i < top) return Vec2f(kLeft, kTop - kStep * static_cast<float>(i + 1));
    return Vec2f(kRight, kTop - kStep * static_cast<float>(i - top + 1));
}

// Wraps at both ends: with 13 rows, -1 gives 12 and 13 gives 0. The row must not lie below -n, or
// the remainder turns negative. An empty page gives 0, which avoids dividing by zero.
void Choose(int row) {
    sWorldView& v = gView;
    const int n = RowCount();
    const int next = n == 0 ? 0 : (row + n) % n;
    // The message belongs to the row it was given for, so it goes when the choice moves.
    if (next != v.chosen) v.why.clear();
    v.chosen = next;
}

void WatchChosen() {
    sWorldView& v = gView;
    const sWorldRow* row = ChosenRow();
    // One replay at a time: until the awaited answer arrives, further presses do nothing.
    if (row == nullptr || v.watchSerial != 0) return;
    if (row->id.empty()) {
        v.why = "the board gave no replay for this run";
        return;
    }
    v.why = "reading its replay...";
    // A copy, since a refresh may replace the page before the replay arrives.
    v.watched = *row;
    sWorldAsk ask;
    ask.board = v.page.ask.board;
    ask.replayId = row->id;
    ask.serial = v.watchSerial = ++v.serial;
    PlatformWorldAsk(ask);
}

// The replay of the chosen run came: it plays here, or says why not.
void WatchCame(sWorldPage& page) {
    sWorldView& v = gView;
    // Cleared first, so that each way out below lets the player ask again.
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
    std::cout << "world: watching " << v.watched.id << " (" << v.watched.name << ", rank " << v.watched.rank << ")"
              << std::endl;
    char caption[64];
    std::snprintf(caption, sizeof caption, "%s, rank %d", v.watched.name.c_str(), v.watched.rank);
    SetWatchCaption(caption);
    WatchFromRecords(v.replay);
}

void StartTyping(bool code) {
    sWorldView& v = gView;
    v.typing = true;
    v.typingCode = code;
    v.typed = code ? std::string() : gSettings.name;
    v.problem.clear();
}

std::string PlayerKey() {
    std::string key;
    return PlatformBoardKey(key) ? key : std::string();
}

// A code that does not read leaves typing on with the text intact, so it can be corrected. If the
// platform does not keep the key, the shown code and the sending stay as they were.
void KeepTypedCode() {
    sWorldView& v = gView;
    std::string key;
    if (!ReadIdentityCode(v.typed, key)) {
        v.problem = "a code is 32 to 128 of 0-9 a-f (spaces do not count)";
        std::cout << "world: identity code not taken (" << v.problem << ")" << std::endl;
        return;
    }
    v.typing = false;
    if (!PlatformKeepBoardKey(key)) return;
    std::cout << "world: identity code kept; runs go as that player's" << std::endl;
    if (v.showCode) v.code = GroupedIdentityCode(key);
    RestartBoardSending();
}

// Accepts one step past either end: with three periods, 3 becomes 0 and -1 becomes 2.
void ChoosePeriod(int period) {
    const auto next = static_cast<eWorldPeriod>((period + kWorldPeriods) % kWorldPeriods);
    // Choosing the same period again sends nothing while its read is under way or done; F5 goes
    // straight to Ask and is not held back.
    if (next == gView.period && (gView.loading || gView.loaded)) return;
    gView.period = next;
    Ask();
}

// Maps a character to its image by hexadecimal code: 'A' is 0x41 and gives "Text/41.png". Each
// name is built on first use and kept. The range check also guards the table's index, whose last
// slot is 0x7e.
cTexture* Letter(char c) {
    static std::string names[0x7f];
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f) return nullptr;
    if (names[u].empty()) {
        char name[16];
        std::snprintf(name, sizeof name, "Text/%02X.png", u);
        names[u] = name;
    }
    return GetTexture(names[u]);
}

// Fixed widths line up rank, name and total, because DrawWorldText gives each character an equal
// cell. A 3-digit rank, a 24-letter name and a 9-digit total make 39 characters.
std::string RowText(const sWorldRow& row) {
    char text[64];
    std::snprintf(text, sizeof text, "%3d  %-24s %9ld", row.rank, row.name.c_str(), row.total);
    return text;
}

std::string RunText(const sWorldRun& run) {
    if (run.status == "listed") {
        char text[64];
        std::snprintf(text, sizeof text, "listed, rank %d, total %ld", run.rank, run.total);
        return text;
    }
    if (run.status == "pending") return "pending: the board is checking it";
    return "refused: " + run.reason;
}

}  // namespace

// Each character takes one cell by its index, so a space or a character without a letter leaves a
// gap and later ones keep their place. At height 22 a letter is 11 wide and the step 10.12. Colour
// and blending are the caller's.
void DrawWorldText(const std::string& text, float x, float y, float height) {
    const Vec2f size(height * kLetterAspect, height);
    const float advance = height * kLetterAdvance;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') continue;
        cTexture* letter = Letter(text[i]);
        if (letter == nullptr) continue;
        letter->Bind(0);
        DrawQuad(Vec2f(x + advance * static_cast<float>(i) + size.x / 2, y), size);
    }
}

void OpenWorldView() {
    Ask();
    if (!gSettings.board.empty() && gSettings.name.empty()) StartTyping(false);
}

bool WorldViewTyping() { return gView.typing; }

// Returns the first problem found, or an empty string for a name that passes. The particular rules
// come before ValidBoardName, so the player gets the precise reason rather than the general one.
// Emptiness must be tested first, as front and back need a character.
std::string NameProblem(const std::string& name) {
    if (name.empty()) return "a name has at least one letter";
    if (name.size() > kBoardNameMax) return "a name has at most 24 characters";
    if (name.front() == ' ' || name.back() == ' ') return "no space at the start or the end";
    if (name.find("  ") != std::string::npos) return "no two spaces in a row";
    if (!ValidBoardName(name)) return "only A-Z, a-z, 0-9, space, - _ and .";
    return std::string();
}

void NoteWorldTyping(int sym, bool shift) {
    sWorldView& v = gView;
    if (!v.typing) return;
    char c = 0;
    if (v.typingCode && ((sym >= SDLK_a && sym <= SDLK_z && sym > SDLK_f) || sym == SDLK_MINUS || sym == SDLK_PERIOD))
        return;  // not in a code
    if (sym >= SDLK_a && sym <= SDLK_z) {
        c = static_cast<char>((shift ? 'A' : 'a') + (sym - SDLK_a));
    } else if (sym >= SDLK_0 && sym <= SDLK_9 && !shift) {
        c = static_cast<char>('0' + (sym - SDLK_0));
    } else if (sym >= SDLK_KP0 && sym <= SDLK_KP9) {
        c = static_cast<char>('0' + (sym - SDLK_KP0));
    } else if (sym == SDLK_SPACE) {
        c = ' ';
    } else if (sym == SDLK_MINUS) {
        c = shift ? '_' : '-';
    } else if (sym == SDLK_PERIOD || sym == SDLK_KP_PERIOD) {
        c = '.';
    } else if (sym == SDLK_BACKSPACE) {
        if (!v.typed.empty()) v.typed.pop_back();
        v.problem.clear();
    } else if (sym == SDLK_ESCAPE) {
        v.typing = false;
    } else if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && v.typingCode) {
        KeepTypedCode();
        return;
    } else if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) {
        v.problem = NameProblem(v.typed);
        if (!v.problem.empty()) {
            std::cout << "world: name \"" << v.typed << "\" not taken (" << v.problem << ")" << std::endl;
            return;
        }
        v.typing = false;
        if (v.typed == gSettings.name) return;
        SetBoardName(v.typed);
        std::cout << "world: name " << v.typed << " kept for " << gSettings.board << std::endl;
        // The rank and the rows around the player depend on the name sent with the read, so the
        // page is read again.
        Ask();
    }
    if (c == 0) return;
    if (v.typingCode) {
        // The extra quarter leaves room for a space after every four characters; further keys are
        // ignored.
        if (v.typed.size() < kBoardKeyMax + kBoardKeyMax / 4) v.typed.push_back(c);
        return;
    }
    // Past 24 the key is refused in words, never cut silently.
    if (v.typed.size() >= kBoardNameMax) {
        v.problem = "a name has at most 24 characters";
        return;
    }
    v.typed.push_back(c);
    v.problem.clear();
}

// Does not look at typing itself: while WorldViewTyping is true the caller must send keys to
// NoteWorldTyping, or an N in a name would start the entry over. False leaves a key, such as
// Escape or Left, to the caller.
bool WorldViewKey(int sym) {
    switch (sym) {
    case SDLK_1:
    case SDLK_2:
    case SDLK_3:
        ChoosePeriod(sym - SDLK_1);
        return true;
    case SDLK_p:
        ChoosePeriod(static_cast<int>(gView.period) + 1);
        return true;
    case SDLK_F5:
        Ask();
        return true;
    case SDLK_n:
        if (!gSettings.board.empty()) StartTyping(false);
        return true;
    case SDLK_i:
        gView.showCode = !gView.showCode;
        gView.code = gView.showCode ? GroupedIdentityCode(PlayerKey()) : std::string();
        return true;
    case SDLK_k:
        StartTyping(true);
        return true;
    case SDLK_UP:
        Choose(gView.chosen - 1);
        return true;
    case SDLK_DOWN:
        Choose(gView.chosen + 1);
        return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        WatchChosen();
        return true;
    default:
        return false;
    }
}

// Acts on the change from released to pressed, so a held button or stick counts once. One action
// per call, X first, then A, up and down; the stick counts as pressed beyond half its travel.
bool WorldViewPad(const sPadState& pad, const sPadState& was) {
    const bool up = pad.dpadUp || pad.leftY > 0.5f, wasUp = was.dpadUp || was.leftY > 0.5f;
    const bool down = pad.dpadDown || pad.leftY < -0.5f, wasDown = was.dpadDown || was.leftY < -0.5f;
    if (pad.x && !was.x) {
        ChoosePeriod(static_cast<int>(gView.period) + 1);
    } else if (pad.a && !was.a) {
        WatchChosen();
    } else if (up && !wasUp) {
        Choose(gView.chosen - 1);
    } else if (down && !wasDown) {
        Choose(gView.chosen + 1);
    } else {
        return false;
    }
    return true;
}

// Scales the pointer into the page's 1024 by 768 space. Hovering chooses a row and a click watches
// it as well. Half a step, 13, above and below the middle makes neighbouring rows touch without a
// gap.
void WorldViewPointer(bool clicked) {
    const float x = MouseX() * 1024, y = MouseY() * 768;
    for (int i = 0; i < RowCount(); ++i) {
        const Vec2f at = RowAt(i);
        if (x >= at.x - 8 && x <= at.x + 470 && std::fabs(y - at.y) <= kStep / 2) {
            Choose(i);
            if (clicked) WatchChosen();
            return;
        }
    }
}

void UpdateWorldView() {
    sWorldView& v = gView;
    sWorldPage page;
    while (PlatformWorldTake(page)) {
        // Both kinds of answer arrive here; a replay id marks the kind meant for WatchCame. One no
        // longer awaited is dropped.
        if (!page.ask.replayId.empty()) {
            if (page.ask.serial == v.watchSerial) WatchCame(page);
            continue;
        }
        if (page.ask.serial != v.serial) continue;  // an older period's read
        v.loading = false;
        v.loaded = true;
        v.page = std::move(page);
        // The new page may be shorter: with 10 rows, an old choice of 15 becomes 5.
        Choose(v.chosen);
        if (v.page.reached)
            std::cout << "world: " << v.page.top.size() << " rows from " << v.page.ask.board << " ("
                      << WorldPeriodName(v.page.ask.period) << ")" << std::endl;
        else
            std::cout << "world: " << v.page.ask.board << " not reached (" << v.page.reason << ")" << std::endl;
    }
}

void DrawRecordsPanel() {
    BeginPlayfieldFrame();
    QuadDisableBlend();
    QuadColor(1, 1, 1, 1);
    GetTexture("Backdrop.png")->Bind(0);
    DrawQuad(Vec2f(512, 462), Vec2f(1024, 1024));
    QuadEnableBlend();
    QuadBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GetTexture("Records panel.png")->Bind(0);
    DrawQuad(Vec2f(512, 384), Vec2f(1000, 750));
}

// Additive blending makes alpha act as brightness, so the other tab is dimmed to 0.4. Leaves that
// blending and full white set for the drawing that follows.
void DrawRecordsTabs(bool world) {
    QuadBlendFunc(GL_SRC_ALPHA, GL_ONE);
    const char* const tabs[2] = {"Tab records.png", "Tab world.png"};
    for (int i = 0; i < 2; ++i) {
        const bool chosen = (i == 1) == world;
        QuadColor(1, 1, 1, chosen ? 1.0f : 0.4f);
        GetTexture(tabs[i])->Bind(0);
        DrawQuad(Vec2f(kTabX[i], kTabY), kTabSize);
    }
    QuadColor(1, 1, 1, 1);
}

int TabUnderPointer() {
    const float x = MouseX() * 1024, y = MouseY() * 768;
    for (int i = 0; i < 2; ++i) {
        if (std::fabs(x - kTabX[i]) <= kTabSize.x / 2 && std::fabs(y - kTabY) <= kTabSize.y / 2) return i;
    }
    return -1;
}

// Draws back to front: panel and tabs, the period line, one of four bodies, then the footer. The
// order of the tests picks the body: code entry, name entry, a message, and the rows last. Typing
// therefore shows even with no board read.
void DrawWorldView() {
    const sWorldView& v = gView;
    DrawRecordsPanel();
    DrawRecordsTabs(true);

    QuadBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // The periods, the chosen one bright.
    float x = 60;
    for (int p = 0; p < kWorldPeriods; ++p) {
        const std::string word = std::to_string(p + 1) + " " + kPeriodWords[p];
        QuadColor(1, 1, 1, p == static_cast<int>(v.period) ? 1.0f : 0.35f);
        DrawWorldText(word, x, 676, 28);
        // Three cells of gap after each word: "1 all time" has 10 characters, so the next starts
        // 13 * 28 * 0.46 = 167.44 further on.
        x += (static_cast<float>(word.size()) + 3) * 28 * kLetterAdvance;
    }
    QuadColor(1, 1, 1, 1);
    if (!v.page.ask.board.empty() || !gSettings.board.empty())
        DrawWorldText(gSettings.board, 560, 676, 20);

    const float top = kTop, step = kStep, h = 22;
    std::string message;
    if (gSettings.board.empty()) {
        message = "No board set. Start once with  glowchain --board URL --name NAME";
    } else if (!v.loaded) {
        message = "Reading the board...";
    } else if (!v.page.reached) {
        message = "Board not reached (" + v.page.reason + ")";
    }
    if (v.typing && v.typingCode) {
        DrawWorldText("Identity code from your other device:", 40, 560, 30);
        QuadColor(1, 0.85f, 0.4f, 1);
        DrawWorldText(v.typed.substr(0, 80) + "_", 40, 510, 24);
        if (v.typed.size() > 80) DrawWorldText(v.typed.substr(80), 40, 480, 24);
        QuadColor(1, 1, 1, 1);
        DrawWorldText("0-9 and a-f, spaces as you like. Your name then goes with it.", 40, 440, 24);
        DrawWorldText("Enter: keep it   Backspace: erase   Esc: not now", 40, 400, 24);
        if (!v.problem.empty()) {
            QuadColor(1, 0.5f, 0.4f, 1);
            DrawWorldText("Not taken: " + v.problem, 40, 350, 24);
            QuadColor(1, 1, 1, 1);
        }
    } else if (v.typing) {
        DrawWorldText("Your name on the board:", 40, 560, 30);
        QuadColor(1, 0.85f, 0.4f, 1);
        DrawWorldText(v.typed + "_", 40, 510, 36);
        QuadColor(1, 1, 1, 1);
        DrawWorldText("1 to 24 of A-Z a-z 0-9 space - _ .", 40, 450, 24);
        DrawWorldText("no space at either end, no two spaces in a row", 40, 420, 24);
        DrawWorldText("Enter: keep it   Backspace: erase   Esc: not now", 40, 380, 24);
        if (!gSettings.name.empty())
            DrawWorldText("Runs already sent stay under " + gSettings.name + ".", 40, 330, 24);
        if (!v.problem.empty()) {
            QuadColor(1, 0.5f, 0.4f, 1);
            DrawWorldText("Not taken: " + v.problem, 40, 290, 26);
            QuadColor(1, 1, 1, 1);
        }
    } else if (!message.empty()) {
        DrawWorldText(message.substr(0, 78), 40, 400, 26);
        if (message.size() > 78) DrawWorldText(message.substr(78, 78), 40, 370, 26);
    } else {
        if (ChosenRow() != nullptr) {
            QuadBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            GetTexture("Records row.png")->Bind(0);
            DrawQuad(RowAt(v.chosen) + Vec2f(230, 0), Vec2f(476, kStep));
            QuadBlendFunc(GL_SRC_ALPHA, GL_ONE);
        }
        if (!v.why.empty()) DrawWorldText(v.why.substr(0, 80), 40, 84, 22);
        DrawWorldText("World top 10", 40, top, h);
        for (std::size_t i = 0; i < v.page.top.size(); ++i)
            DrawWorldText(RowText(v.page.top[i]), 40, top - step * static_cast<float>(i + 1), h);
        const float right = 540;
        if (v.page.ask.name.empty()) {
            DrawWorldText("No name yet: N to type one", right, top, h);
        } else {
            char head[80];
            if (v.page.rank > 0)
                std::snprintf(head, sizeof head, "%s: rank %d", v.page.ask.name.c_str(), v.page.rank);
            else
                std::snprintf(head, sizeof head, "%s: no listed run", v.page.ask.name.c_str());
            DrawWorldText(head, right, top, h);
            for (std::size_t i = 0; i < v.page.around.size(); ++i) {
                const bool own = v.page.around[i].rank == v.page.rank;
                QuadColor(1, own ? 0.85f : 1, own ? 0.4f : 1, 1);
                DrawWorldText(RowText(v.page.around[i]), right, top - step * static_cast<float>(i + 1), h);
            }
            QuadColor(1, 1, 1, 1);
            // Seven steps down leaves six lines for the rows around the player before this
            // heading.
            float y = top - step * 7;
            DrawWorldText("Your latest runs", right, y, h);
            if (v.localWaiting > 0) {
                y -= step;
                DrawWorldText(std::to_string(v.localWaiting) + " waiting in the queue here", right, y, h);
            }
            for (const sWorldRun& run : v.page.latest) {
                y -= step;
                DrawWorldText(RunText(run).substr(0, 40), right, y, h);
            }
        }
    }
    if (v.showCode && !v.typing) {
        DrawWorldText("Identity code (keep it secret; K on another device takes it):", 40, 110, 20);
        DrawWorldText(v.code, 40, 84, 20);
    }
    DrawWorldText("Left, Right: pages  1 2 3, P: period  Enter: watch  N: name  I, K: identity code  Esc: back", 40, 36, 18);
    DrawVolumeLevel(SDL_GetTicks());
    QuadColor(1, 1, 1, 1);
}

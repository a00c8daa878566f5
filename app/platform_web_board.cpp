// The web side of the seam's world board: the page's script (web/board.js)
// queues and sends finished games to the board that served it and keeps the
// player's secret; the world view's reads are its fetches, answered between
// frames, so no frame waits for the network.
#include <emscripten.h>

#include <iostream>
#include <string>

#include "core/platform.h"
#include "net/board_answer.h"
#include "net/start_answer.h"
#include "net/world_read.h"
#include "saves/board_identity.h"

namespace {

// Text the page hands the game: it writes the bytes here, then calls in.
std::string gText;
// What the board said of the last run the page sent.
std::string gBoardSaid;

struct sWebWorld {
    bool busy = false;      // a fetch is under way
    bool asked = false;     // one waits for it to end
    sWorldAsk next;
    sWorldRead read;
    unsigned fetch = 0;     // the number of the fetch under way
    bool done = false;
    sWorldPage page;
};
sWebWorld gWorld;

// A GET of url with at most limit bytes of answer; its end, always later,
// calls glowchain_world_reply with the number. A replay's read carries the
// player's key, as the desktop's does: a day's runs are watched, while the
// day lasts, only by keys that made its attempt.
EM_JS(void, FetchWorld, (const char* url, int limit, unsigned number, int withKey), {
    var u = UTF8ToString(url);
    if (Module.board) Module.board.fetchWorld(u, limit, number, withKey !== 0);
    else setTimeout(function () { Module._glowchain_world_reply(number, 0); }, 0);
});

void FetchNext() {
    sWebWorld& w = gWorld;
    std::string path;
    std::size_t limit = 0;
    if (!NextWorldPath(w.read, path, limit)) {
        w.page = std::move(w.read.page);
        w.done = true;
        w.busy = false;
        if (w.asked) {
            w.asked = false;
            PlatformWorldAsk(w.next);
        }
        return;
    }
    w.busy = true;
    FetchWorld(WorldUrl(w.read.page.ask.board, path).c_str(), static_cast<int>(limit), ++w.fetch,
               w.read.page.ask.replayId.empty() ? 0 : 1);
}

}  // namespace

// The name rule for the page's script (web/board.js): why a name is not one,
// in the rule's words; "" for a name.
extern "C" EMSCRIPTEN_KEEPALIVE const char* glowchain_name_problem(const char* name) {
    return NameProblemWords(name == nullptr ? eNameProblem::kEmpty : CheckName(name));
}
extern "C" EMSCRIPTEN_KEEPALIVE const char* glowchain_name_rule() { return kNameRuleWords; }

extern "C" EMSCRIPTEN_KEEPALIVE char* glowchain_text_buffer(int size) {
    gText.assign(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    return &gText[0];
}

// A fetch ended: status 0 with why in the text, else the answer's status and body.
extern "C" EMSCRIPTEN_KEEPALIVE void glowchain_world_reply(unsigned number, int status) {
    sWebWorld& w = gWorld;
    if (!w.busy || number != w.fetch) return;
    std::string text = std::move(gText);
    gText.clear();
    if (status == 0)
        TakeWorldReply(w.read, 0, std::string(), text);
    else
        TakeWorldReply(w.read, status, std::move(text), std::string());
    FetchNext();
}

// The page's sends are read as the desktop reads its own: the answer's status
// and its body (in the text, at most glowchain_board_reply_limit bytes and one
// more) give its kind (sBoardAnswer::Kind); the run's id or the reason is then
// in glowchain_board_said.
extern "C" EMSCRIPTEN_KEEPALIVE int glowchain_board_reply_limit() { return static_cast<int>(kBoardReplyLimit); }

extern "C" EMSCRIPTEN_KEEPALIVE int glowchain_board_answer(int status) {
    const sBoardAnswer answer = ReadBoardAnswer(status, gText, 0);
    gText.clear();
    gBoardSaid = answer.kind == sBoardAnswer::kSent ? answer.id : answer.reason;
    return answer.kind;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* glowchain_board_said() { return gBoardSaid.c_str(); }

// Same-origin pages only: the page fetches from the board that served it.
void PlatformWorldAsk(const sWorldAsk& ask) {
    sWebWorld& w = gWorld;
    if (w.busy) {
        w.next = ask;  // replaces one asked before and not yet begun
        w.asked = true;
        return;
    }
    BeginWorldRead(w.read, ask);
    FetchNext();
}

bool PlatformWorldTake(sWorldPage& page) {
    if (!gWorld.done) return false;
    page = std::move(gWorld.page);
    gWorld.done = false;
    return true;
}

const char* PlatformNoBoardHint() { return "Play from the page a world board serves (glowchain-board --web)"; }

// The browser ends its fetches with the page.
void PlatformWorldStop() {}

bool PlatformBoardStart(const std::string& board) {
    const int present = EM_ASM_INT({
        var b = Module.board;
        return b && b.present() && b.origin === UTF8ToString($0) ? 1 : 0;
    }, board.c_str());
    if (!present) std::cout << "board: this page sends only to the board that served it; nothing is sent" << std::endl;
    return present != 0;
}

namespace {
struct sWebStart {
    bool busy = false;  // the page's fetch is under way
    bool daily = false;
    bool done = false;
    sStartAnswer answer;
};
sWebStart gStart;
}  // namespace

// The page asks its board (web/board.js); its end, always later, calls glowchain_start_reply.
EM_JS(void, FetchStart, (int daily, const char* name), {
    var n = UTF8ToString(name);
    if (Module.board) Module.board.askStart(daily !== 0, n);
    else setTimeout(function () { Module._glowchain_text_buffer(0); Module._glowchain_start_reply(0); }, 0);
});

// status 0 with why in the text, else the answer's status and body.
extern "C" EMSCRIPTEN_KEEPALIVE void glowchain_start_reply(int status) {
    std::string text = std::move(gText);
    gText.clear();
    if (!gStart.busy) return;
    gStart.answer = status == 0 ? ReadStartAnswer(gStart.daily, 0, std::string(), text)
                                : ReadStartAnswer(gStart.daily, status, text, std::string());
    gStart.busy = false;
    gStart.done = true;
}

// One start at a time: a game asks for one as it begins.
void PlatformStartAsk(const sStartAsk& ask) {
    if (gStart.busy) return;
    gStart.busy = true;
    gStart.daily = ask.daily;
    gStart.done = false;
    FetchStart(ask.daily ? 1 : 0, ask.name.c_str());
}

bool PlatformStartTake(sStartAnswer& answer) {
    if (!gStart.done) return false;
    answer = std::move(gStart.answer);
    gStart.done = false;
    return true;
}

void PlatformBoardQueue(const std::string& runId, const std::string& name, const std::string& replay,
                        const std::string& startToken) {
    EM_ASM({
        if (Module.board)
            Module.board.queueRun(UTF8ToString($0), UTF8ToString($1), HEAPU8.slice($2, $2 + $3), UTF8ToString($4));
    }, runId.c_str(), name.c_str(), replay.data(), replay.size(), startToken.c_str());
}

// The page's sender reads the secret at each send: nothing to stop or restart.
void PlatformBoardStop() {}

bool PlatformBoardKey(std::string& key) {
    glowchain_text_buffer(0);
    const int ok = EM_ASM_INT({
        var k = Module.board ? Module.board.secret() : "";
        if (!k) return 0;
        var at = Module._glowchain_text_buffer(k.length);
        for (var i = 0; i < k.length; ++i) HEAPU8[at + i] = k.charCodeAt(i) & 0x7f;
        return 1;
    });
    if (!ok || !ValidBoardKey(gText)) return false;
    key = std::move(gText);
    gText.clear();
    return true;
}

bool PlatformKeepBoardKey(const std::string& key) {
    if (!ValidBoardKey(key)) return false;
    const int kept = EM_ASM_INT({ return Module.board && Module.board.keepSecret(UTF8ToString($0)) ? 1 : 0; },
                                key.c_str());
    if (!kept) std::cout << "world: the browser could not keep the identity code" << std::endl;
    return kept != 0;
}

std::string PlatformBoardRefusal() {
    glowchain_text_buffer(0);
    EM_ASM({
        var said = Module.board ? new TextEncoder().encode(Module.board.refusal()) : new Uint8Array(0);
        var at = Module._glowchain_text_buffer(Math.min(said.length, 256));
        HEAPU8.set(said.subarray(0, 256), at);
    });
    std::string said = std::move(gText);
    gText.clear();
    return said;
}

int PlatformWaitingRuns() {
    return EM_ASM_INT({ return Module.board ? Module.board.pending() : 0; });
}

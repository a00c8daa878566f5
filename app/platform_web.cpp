// The web side of the platform seam: stb_image, stb_vorbis, the keys of
// emscripten's SDL turned into the SDL 1.2 codes the game asks for, and the
// browser's Gamepad API.
#include <SDL.h>
#include <emscripten.h>

#include <cstring>

#include "core/display.h"
#include "core/gamepad.h"
#include "core/platform.h"
#include "audio/ogg_decoder.h"
#include "base/constants.h"
#include "io/file_in.h"
#include "saves/replay_file.h"
#include "render/image_decoder.h"

namespace {

constexpr int kSpecial = 1 << 10;    // emscripten marks keys without a character with this bit

// Emscripten's codes for keys without a character, and their SDL 1.2 codes.
struct sKeyPair {
    int web, sdl12;
};
static_assert(SDLK_UP == (kSpecial | 82) && SDLK_HOME == (kSpecial | 74),
              "emscripten numbers the keys without a character as this table has them");
const sKeyPair kSpecialKeys[] = {
    {kSpecial | 82, 273}, {kSpecial | 81, 274}, {kSpecial | 79, 275}, {kSpecial | 80, 276},  // arrows
    {kSpecial | 73, 277}, {kSpecial | 74, 278}, {kSpecial | 77, 279},                        // insert, home, end
    {kSpecial | 75, 280}, {kSpecial | 78, 281},                                              // page up, down
    {kSpecial | 83, 300}, {kSpecial | 57, 301},                                              // num, caps lock
    {kSpecial | 229, 303}, {kSpecial | 225, 304}, {kSpecial | 228, 305}, {kSpecial | 224, 306},  // shift, ctrl
    {kSpecial | 230, 307}, {kSpecial | 226, 308}, {kSpecial | 227, 311}, {kSpecial | 231, 312},  // alt, super
    {kSpecial | 98, 256},  {kSpecial | 99, 266},  {kSpecial | 84, 267}, {kSpecial | 85, 268},  // keypad 0 . / *
    {kSpecial | 86, 269},  {kSpecial | 87, 270},  {kSpecial | 88, 271}, {kSpecial | 103, 272},  // keypad - + Enter =
};
// Runs of keys whose codes follow each other on both sides.
struct sKeyRun {
    int web, sdl12, count;
};
const sKeyRun kKeyRuns[] = {
    {kSpecial | 89, 257, 9},    // keypad 1 to 9
    {kSpecial | 58, 282, 12},   // F1 to F12
    {kSpecial | 104, 294, 3},   // F13 to F15
};

std::uint8_t gSdl12Keys[kKeyCount];

}  // namespace

cImageDecoder& PlatformImages() { return StbImages(); }

cOggDecoder* PlatformOpenOgg(const char* path, int& result) { return OpenStbVorbis(path, result); }

const std::uint8_t* PlatformKeyState(int* count) {
    int webCount = 0;
    const Uint8* web = SDL_GetKeyboardState(&webCount);
    std::memset(gSdl12Keys, 0, sizeof gSdl12Keys);
    if (web != nullptr) {
        // Characters (letters, digits, Escape, space, punctuation) keep their codes.
        std::memcpy(gSdl12Keys, web, 128);
        for (const sKeyPair& key : kSpecialKeys) gSdl12Keys[key.sdl12] = web[key.web];
        for (const sKeyRun& run : kKeyRuns) {
            for (int i = 0; i < run.count; ++i) gSdl12Keys[run.sdl12 + i] = web[run.web + i];
        }
    }
    if (count != nullptr) *count = kKeyCount;
    return gSdl12Keys;
}

int PlatformKeyIndex(int sym) {
    if (sym >= 0 && sym < 128) return sym;
    for (const sKeyPair& key : kSpecialKeys) {
        if (key.web == sym) return key.sdl12;
    }
    for (const sKeyRun& run : kKeyRuns) {
        if (sym >= run.web && sym < run.web + run.count) return run.sdl12 + (sym - run.web);
    }
    return -1;
}

// The page fills unicode with the key's own code where the key types
// nothing: codes from 1024 up name keys like the arrows, not characters.
char32_t PlatformTypedCharacter(int sym, unsigned unicode) {
    if (sym >= 1024 || unicode >= 0x110000) return 0;
    return unicode;
}

// 2048 frames (46 ms) a buffer, five queued: frames of 100 ms leave no gap.
int PlatformAudioDeviceFrames() { return 2048; }

namespace {

// Writes waiting for the page's next save; each kind once. There are as many
// kinds as callers of PlatformSavePlayerFiles (three).
constexpr int kWriteKinds = 4;
void (*gWrites[kWriteKinds])() = {};
int gWriteCount = 0;

}  // namespace

// The page runs this inside its save, between loading what the other tabs
// stored and storing the result (web/shell.html): nothing else writes the
// player's files in between.
extern "C" EMSCRIPTEN_KEEPALIVE void glowchain_write_player_files() {
    void (*writes[kWriteKinds])();
    const int count = gWriteCount;
    std::memcpy(writes, gWrites, sizeof writes);
    gWriteCount = 0;
    for (int i = 0; i < count; ++i) writes[i]();
}

// The page mounted the browser's storage over the player's folders and loaded
// it before the game started; its savePlayerFiles queues one save that runs
// every waiting write. A page without it (no storage) keeps the files in memory.
void PlatformSavePlayerFiles(void (*write)()) {
    for (int i = 0; i < gWriteCount; ++i)
        if (gWrites[i] == write) return;
    if (gWriteCount == kWriteKinds) {
        write();  // a new kind of write needs a larger kWriteKinds; memory only until the next save
        return;
    }
    gWrites[gWriteCount++] = write;
    const int queued = EM_ASM_INT({
        if (!Module.savePlayerFiles) return 0;
        Module.savePlayerFiles();
        return 1;
    });
    if (!queued) glowchain_write_player_files();
}

long PlatformRunNumber() {
    static const long number = EM_ASM_INT({
        var n = new Uint32Array(1);
        try {
            crypto.getRandomValues(n);
        } catch (e) {
            n[0] = Math.random() * 4294967296;
        }
        return (n[0] & 0x7fffffff) || 1;
    });
    return number;
}

// The browser runs one pass per animation frame, paced by the display already.
void PlatformAskForDisplayPacing() {}

void PlatformRunAside(void (*work)(const std::atomic<bool>& stop)) {
    static const std::atomic<bool> never(false);
    work(never);
}

void PlatformStopAside() {}

namespace {

// Courses asked of the page's worker and not yet answered: a ghost's and the
// best game's at the most, and a few more chosen over them.
struct sCourseAsk {
    bool waiting = false;
    unsigned ticket = 0;
    CourseFound found = nullptr;
};
constexpr int kCourseAsks = 8;
sCourseAsk gCourseAsks[kCourseAsks];
std::string gCourseAnswer;

}  // namespace

// The game's own check runs in a Web Worker (web/course-worker.js): its own
// instance of the game, whose globals are apart from this one's, so that the
// check steps the replay at full speed while the page's frames go on.
void PlatformFindCourse(const std::string& replayPath, unsigned ticket, CourseFound found) {
    std::string bytes;
    int slot = 0;
    while (slot < kCourseAsks && gCourseAsks[slot].waiting) ++slot;
    if (slot == kCourseAsks || !ReadFileWithin(replayPath, kReplayFileLimit, bytes) || bytes.empty()) {
        found(ticket, false, std::string());
        return;
    }
    gCourseAsks[slot] = sCourseAsk{true, ticket, found};
    const int asked = EM_ASM_INT({
        if (!Module.findCourse) return 0;
        Module.findCourse($0, HEAPU8.slice($1, $1 + $2));
        return 1;
    }, slot, bytes.data(), bytes.size());
    if (!asked) {
        gCourseAsks[slot].waiting = false;
        found(ticket, false, std::string());
    }
}

// The page writes the worker's answer here, then calls glowchain_course_found.
// A size past the bound gets no buffer (0): the page then answers with no course.
extern "C" EMSCRIPTEN_KEEPALIVE char* glowchain_course_buffer(int size) {
    if (size <= 0 || size > (64 << 20)) {
        gCourseAnswer.clear();
        return nullptr;
    }
    gCourseAnswer.assign(static_cast<std::size_t>(size), '\0');
    return gCourseAnswer.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE void glowchain_course_found(int slot, int ok) {
    if (slot < 0 || slot >= kCourseAsks || !gCourseAsks[slot].waiting) return;
    const sCourseAsk ask = gCourseAsks[slot];
    gCourseAsks[slot].waiting = false;
    std::string course;
    course.swap(gCourseAnswer);
    ask.found(ask.ticket, ok != 0, course);
}

// The page gives the title; a browser tab has no window icon to set.
void PlatformSetWindowIdentity() {}

// The browser's Gamepad API, read straight: the first connected pad in the
// standard mapping. Fills out[0..14]: left x, y, right x, y (-1..1, y down),
// right trigger (0..1), then A, Start, right shoulder, d-pad up, down, left,
// right, B, X, Y (0 or 1). Returns 0 without such a pad.
EM_JS(int, ReadStandardPad, (float* out), {
    var pads = null;
    try {
        pads = navigator.getGamepads ? navigator.getGamepads() : null;
    } catch (e) {
        return 0;  // a page not allowed to see pads
    }
    if (!pads) return 0;
    for (var i = 0; i < pads.length; ++i) {
        var pad = pads[i];
        if (!pad || !pad.connected || pad.mapping !== 'standard') continue;
        var number = function(v, low) {
            v = Number(v);
            if (!(v === v)) return 0;
            return Math.min(1, Math.max(low, v));
        };
        var axis = function(n) { return n < pad.axes.length ? number(pad.axes[n], -1) : 0; };
        var button = function(n) {
            var b = n < pad.buttons.length ? pad.buttons[n] : null;
            if (!b) return 0;
            return typeof b === 'object' ? (b.pressed ? 1 : 0) : (b >= 0.5 ? 1 : 0);
        };
        var trigger = pad.buttons.length > 7 && pad.buttons[7] ?
            number(typeof pad.buttons[7] === 'object' ? pad.buttons[7].value : pad.buttons[7], 0) : 0;
        var leftTrigger = pad.buttons.length > 6 && pad.buttons[6] ?
            number(typeof pad.buttons[6] === 'object' ? pad.buttons[6].value : pad.buttons[6], 0) : 0;
        var values = [axis(0), axis(1), axis(2), axis(3), trigger,
                      button(0), button(9), button(5), button(12), button(13), button(14), button(15),
                      button(1), button(2), button(3), button(4), leftTrigger];
        for (var k = 0; k < values.length; ++k) HEAPF32[(out >> 2) + k] = values[k];
        return 1;
    }
    return 0;
});

// Environment hints mean nothing to the browser's SDL.
void PlatformPreparePads() {}

// The browser shows a pad only once it has been touched: it is looked for in every frame.
void PlatformOpenPad() {}

// A pad unplugged is no longer connected and reads as released.
void PlatformReadPad(sPadState& pad) {
    pad = sPadState{};
    float v[17] = {};
    if (!ReadStandardPad(v)) return;
    pad.leftX = v[0];
    pad.leftY = -v[1];
    pad.rightX = v[2];
    pad.rightY = -v[3];
    pad.rightTrigger = v[4];
    pad.a = v[5] != 0;
    pad.start = v[6] != 0;
    pad.rightShoulder = v[7] != 0;
    pad.dpadUp = v[8] != 0;
    pad.dpadDown = v[9] != 0;
    pad.dpadLeft = v[10] != 0;
    pad.dpadRight = v[11] != 0;
    pad.b = v[12] != 0;
    pad.x = v[13] != 0;
    pad.y = v[14] != 0;
    pad.leftShoulder = v[15] != 0;
    pad.leftTrigger = v[16];
}

bool PlatformPlaysReplayInOnePass() { return false; }

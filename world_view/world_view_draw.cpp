// The world view and the records' panel and tabs, drawn from the game's
// generated images and its own letters.
#include <GL/glew.h>
#include <SDL.h>

#include <cmath>
#include <cstdio>

#include "app/display.h"
#include "app/frame.h"
#include "app/input.h"
#include "app/platform.h"
#include "app/volume.h"
#include "names/name_rule.h"
#include "render/draw.h"
#include "render/image_names.h"
#include "render/texture.h"
#include "world_view/world_view.h"
#include "world_view/world_view_state.h"

namespace {

// In the panel's top corners, clear of the records' title between them.
const float kTabY = 736, kTabX[2] = {150, 874};
const Vec2f kTabSize(240, 60);
const char* const kPeriodWords[kWorldPeriods] = {"1 all time", "2 this week", "3 today", "4 daily"};

// Each letter's image looked up once.
cTexture* Letter(char32_t c) {
    static cTexture* letters[kLastGlyphLimit];
    static bool looked[kLastGlyphLimit];
    if (c <= 0x20 || c >= kLastGlyphLimit) return nullptr;
    if (!looked[c]) {
        // Only the characters the generator draws have an image.
        letters[c] = c < 0x7f || NameCharacter(c) ? GetTexture(GlyphImageName(c)) : nullptr;
        looked[c] = true;
    }
    return letters[c];
}

// The next character of UTF-8 text at i, moving i past it; U+FFFD for a broken one.
char32_t NextCharacter(std::string_view text, std::size_t& i) {
    const unsigned char b = static_cast<unsigned char>(text[i++]);
    if (b < 0x80) return b;
    int more = (b & 0xe0) == 0xc0 ? 1 : (b & 0xf0) == 0xe0 ? 2 : (b & 0xf8) == 0xf0 ? 3 : 0;
    if (more == 0) return 0xfffd;
    char32_t c = b & (0x3f >> more);
    for (; more > 0; --more) {
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xc0) != 0x80) return 0xfffd;
        c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3f);
    }
    return c;
}

// A long line over at most two lines of the view, broken at a space where
// there is one.
void DrawTwoLines(std::string_view text, float x, float y, float height, std::size_t width) {
    std::size_t cut = text.size() > width ? text.rfind(' ', width) : text.size();
    if (cut == std::string_view::npos || cut == 0) cut = width;
    DrawWorldText(text.substr(0, cut), x, y, height);
    std::size_t rest = cut;
    while (rest < text.size() && text[rest] == ' ') ++rest;
    if (rest < text.size()) DrawWorldText(text.substr(rest, width), x, y - height - 4, height);
}

// The right column: the player's rank with the names around it, then the
// latest runs and their state.
void DrawPlayerColumn() {
    const sWorldView& v = gView;
    const float top = kWorldRowsTop, step = kWorldRowStep, h = 22, right = kWorldRight;
    if (v.page.ask.name.empty()) {
        DrawWorldText("No name yet: N to type one", right, top, h);
        return;
    }
    DrawWorldText(v.head, right, top, h);
    for (std::size_t i = 0; i < v.page.around.size(); ++i) {
        const bool own = v.page.around[i].rank == v.page.rank;
        QuadColor(1, own ? 0.85f : 1, own ? 0.4f : 1, 1);
        DrawWorldText(v.aroundLines[i], right, top - step * static_cast<float>(i + 1), h);
    }
    QuadColor(1, 1, 1, 1);
    float y = top - step * 7;
    DrawWorldText("Your latest runs", right, y, h);
    if (v.localWaiting > 0) {
        y -= step;
        DrawWorldText(std::to_string(v.localWaiting) + " waiting in the queue here", right, y, h);
    }
    for (const std::string& line : v.latestLines) {
        y -= step;
        DrawWorldText(line, right, y, h);
    }
    if (!v.refusal.empty()) {
        // A run the board would not even store (a name held by another key):
        // its words, and what the player can do.
        y -= step * 1.5f;
        QuadColor(1, 0.5f, 0.4f, 1);
        DrawTwoLines("Refused: " + v.refusal, right, y, h - 4, 52);
        QuadColor(1, 1, 1, 1);
        DrawWorldText("N: another name  K: your identity code", right, y - step * 2, h - 4);
    }
}

}  // namespace

void DrawWorldText(std::string_view text, float x, float y, float height) {
    const Vec2f size(height * kLetterAspect, height);
    const float advance = height * kLetterAdvance;
    float at = x + size.x / 2;
    for (std::size_t i = 0; i < text.size(); at += advance) {
        cTexture* letter = Letter(NextCharacter(text, i));
        if (letter == nullptr) continue;
        letter->Bind(0);
        DrawQuad(Vec2f(at, y), size);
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

// What is typed, every space marked by a faint dot at mid-height so that none
// goes unseen, and a bar where the next letter goes (steady: the picture holds).
void DrawTypedText(const std::string& typed, float x, float y, float height) {
    DrawWorldText(typed, x, y, height);
    const float advance = height * kLetterAdvance, letter = height * kLetterAspect;
    QuadColor(1, 0.85f, 0.4f, 0.45f);
    // Letters of more than one byte take one place each.
    std::size_t places = 0;
    for (std::size_t i = 0; i < typed.size(); ++places) {
        const bool space = typed[i] == ' ';
        NextCharacter(typed, i);
        if (space) DrawWorldText(".", x + advance * static_cast<float>(places), y + height * 0.18f, height);
    }
    QuadColor(1, 0.85f, 0.4f, 1);
    DrawWorldText("|", x + advance * static_cast<float>(places) - letter * 0.5f, y, height);
}

void DrawWorldEntry() {
    const sWorldView& v = gView;
    if (v.typingCode) {
        DrawWorldText("Identity code from your other device:", 40, 560, 30);
        QuadColor(1, 0.85f, 0.4f, 1);
        if (v.typed.size() > 80) {
            DrawWorldText(v.typed.substr(0, 80), 40, 510, 24);
            DrawTypedText(v.typed.substr(80), 40, 480, 24);
        } else {
            DrawTypedText(v.typed, 40, 510, 24);
        }
        QuadColor(1, 1, 1, 1);
        DrawWorldText("0-9 and a-f, spaces as you like. Your name then goes with it.", 40, 440, 24);
        DrawWorldText("Enter: keep it   Backspace: erase   Esc: not now", 40, 400, 24);
    } else {
        DrawWorldText("Your name on the board:", 40, 560, 30);
        QuadColor(1, 0.85f, 0.4f, 1);
        DrawTypedText(v.typed, 40, 510, 36);
        QuadColor(1, 1, 1, 1);
        DrawWorldText(kNameRuleLetters, 40, 450, 24);
        DrawWorldText(kNameRuleSpaces, 40, 420, 24);
        DrawWorldText("Enter: keep it   Backspace: erase   Esc: not now", 40, 380, 24);
        if (!gSettings.name.empty())
            DrawWorldText("Runs already sent stay under " + gSettings.name + ".", 40, 330, 24);
    }
    if (!v.problem.empty()) {
        QuadColor(1, 0.5f, 0.4f, 1);
        DrawWorldText("Not taken: " + v.problem, 40, v.typingCode ? 350 : 290, v.typingCode ? 24 : 26);
        QuadColor(1, 1, 1, 1);
    }
}

void DrawWorldView() {
    const sWorldView& v = gView;
    DrawRecordsPanel();
    DrawRecordsTabs(true);

    QuadBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // The periods, the chosen one bright.
    float x = 60;
    for (int p = 0; p < kWorldPeriods; ++p) {
        const std::string_view word = kPeriodWords[p];
        QuadColor(1, 1, 1, p == static_cast<int>(v.period) ? 1.0f : 0.35f);
        DrawWorldText(word, x, 676, 28);
        x += (static_cast<float>(word.size()) + 3) * 28 * kLetterAdvance;
    }
    QuadColor(1, 1, 1, 1);
    if (!gSettings.board.empty()) DrawWorldText(gSettings.board, 650, 676, 20);

    const float top = kWorldRowsTop, step = kWorldRowStep, h = 22;
    std::string message;
    if (gSettings.board.empty()) {
        message = std::string("No board set. ") + PlatformNoBoardHint();
    } else if (!v.loaded) {
        message = "Reading the board...";
    } else if (!v.page.reached) {
        message = "Board not reached (" + v.page.reason + ")";
    }
    if (v.typing) {
        DrawWorldEntry();
    } else if (!message.empty()) {
        DrawTwoLines(message, 40, 400, 26, 78);
    } else {
        if (ChosenWorldRow() != nullptr) {
            QuadBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            GetTexture("Records row.png")->Bind(0);
            DrawQuad(WorldRowAt(v.chosen) + Vec2f(230, 0), Vec2f(476, step));
            QuadBlendFunc(GL_SRC_ALPHA, GL_ONE);
        }
        if (!v.why.empty()) DrawTwoLines(v.why, 40, 84, 22, 80);
        DrawWorldText("World top 10", 40, top, h);
        for (std::size_t i = 0; i < v.page.top.size(); ++i)
            DrawWorldText(v.topLines[i], 40, top - step * static_cast<float>(i + 1), h);
        DrawPlayerColumn();
    }
    if (v.showCode && !v.typing) {
        DrawWorldText("Identity code (keep it secret; K on another device takes it):", 40, 110, 20);
        DrawWorldText(v.code, 40, 84, 20);
    }
    DrawWorldText("Left, Right: pages  1-4, P: period  Enter: watch  N: name  I, K: identity code  Esc: back", 40, 36, 18);
    DrawVolumeLevel(SDL_GetTicks());
    QuadColor(1, 1, 1, 1);
}

// The world view and the records' panel and tabs, drawn from the game's
// generated images and its own letters.
#include <GL/glew.h>
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/display.h"
#include "core/frame.h"
#include "core/input.h"
#include "core/platform.h"
#include "core/volume.h"
#include "names/name_rule.h"
#include "render/draw.h"
#include "render/glyph_text.h"
#include "render/image_names.h"
#include "render/texture.h"
#include "world_view/world_view.h"
#include "world_view/world_view_state.h"

namespace {

// In the panel's top corners, clear of the records' title between them.
const float kTabY = 736, kTabX[2] = {150, 874};
const Vec2f kTabSize(240, 60);
const char* const kPeriodWords[kWorldPeriods] = {"1 all time", "2 this week", "3 today", "4 daily"};

// A line made of a prefix, a value and a suffix, made again only when the
// value changes, with its squeeze into width at height: nothing is built in
// a frame that was built before.
struct sMadeLine {
    std::string value, line;
    float squeeze = 1;
    bool made = false;
};
// The value is a view: a line of fixed words (the name rule's) builds no
// string to be compared in each frame.
const sMadeLine& MadeLine(sMadeLine& made, const char* prefix, std::string_view value, const char* suffix,
                          float height, float width) {
    if (!made.made || made.value != value) {
        made.value = value;
        made.line = prefix;
        made.line.append(value).append(suffix);
        made.squeeze = WorldSqueeze(made.line, height, width);
        made.made = true;
    }
    return made;
}
void DrawMadeLine(const sMadeLine& made, float x, float y, float height) {
    DrawGlyphText(made.line, x, y, height, made.squeeze);
}

// Text known when the game is built, squeezed into width; the squeeze is
// measured at its first drawing.
void DrawFixedLine(const char* text, float x, float y, float height, float width) {
    DrawGlyphText(text, x, y, height, FixedLineSqueeze(text, height, width));
}

// A long line over at most two lines of width, broken at the last space
// that fits where there is one; the break found once for each line.
struct sTwoLines {
    std::string text;
    std::size_t cut = 0, rest = 0;
    float squeeze = 1;  // of the second line, when even it is too long
};
void BreakTwoLines(sTwoLines& two, float height, float width) {
    const std::string& text = two.text;
    std::size_t cut = text.size();
    if (GlyphTextWidth(text, height) > width) {
        // The longest start that fits, at a space where one is.
        std::size_t fits = 0, space = std::string::npos;
        float pen = 0;
        for (std::size_t i = 0; i < text.size();) {
            const std::size_t at = i;
            pen += GlyphAdvance(NextGlyphCharacter(text, i)) * height;
            if (pen > width) break;
            if (text[at] == ' ') space = at;
            fits = i;
        }
        cut = space != std::string::npos && space > 0 ? space : fits;
    }
    std::size_t rest = cut;
    while (rest < text.size() && text[rest] == ' ') ++rest;
    two.cut = cut;
    two.rest = rest;
    two.squeeze = WorldSqueeze(std::string_view(text).substr(rest), height, width);
}
void DrawTwoLines(const sTwoLines& two, float x, float y, float height) {
    const std::string_view text = two.text;
    DrawGlyphText(text.substr(0, two.cut), x, y, height);
    if (two.rest < text.size()) DrawGlyphText(text.substr(two.rest), x, y - height - 4, height, two.squeeze);
}

// A row of the top ten or of the names around the player, at column left.
void DrawWorldLine(const sWorldLine& line, float left, float y) {
    const float h = kWorldRowStep;
    DrawGlyphText(line.rank, left + line.rankAt, y, h);
    DrawGlyphText(line.name, left + line.nameAt, y, h, line.squeeze);
    DrawGlyphText(line.total, left + line.totalAt, y, h);
}

// The right column: the player's rank with the names around it, then the
// latest runs and their state.
void DrawPlayerColumn() {
    const sWorldView& v = gView;
    const float top = kWorldRowsTop, step = kWorldRowStep, h = kWorldRowStep, right = kWorldRight;
    if (v.page.ask.name.empty()) {
        DrawFixedLine("No name yet: N to type one", right, top, h, kWorldColumn);
        return;
    }
    static sMadeLine head;
    DrawMadeLine(MadeLine(head, "", v.head, "", h, kWorldColumn), right, top, h);
    for (std::size_t i = 0; i < v.aroundLines.size(); ++i) {
        const bool own = v.page.around[i].rank == v.page.rank;
        QuadColor(1, own ? 0.85f : 1, own ? 0.4f : 1, 1);
        DrawWorldLine(v.aroundLines[i], right, top - step * static_cast<float>(i + 1));
    }
    QuadColor(1, 1, 1, 1);
    float y = top - step * 7;
    DrawFixedLine("Your latest runs", right, y, h, kWorldColumn);
    if (v.localWaiting > 0) {
        y -= step;
        static sMadeLine waiting;
        DrawMadeLine(MadeLine(waiting, "", std::to_string(v.localWaiting), " waiting in the queue here", h, kWorldColumn),
                     right, y, h);
    }
    static sMadeLine latest[kWorldLatestRuns];
    for (std::size_t i = 0; i < v.latestLines.size() && i < kWorldLatestRuns; ++i) {
        y -= step;
        DrawMadeLine(MadeLine(latest[i], "", v.latestLines[i], "", h, kWorldColumn), right, y, h);
    }
    if (!v.refusal.empty()) {
        // A run the board would not even store (a name held by another key):
        // its words, and what the player can do.
        y -= step * 1.5f;
        static sTwoLines refused;
        static std::string words;
        if (words != v.refusal) {
            words = v.refusal;
            refused.text = "Refused: " + words;
            BreakTwoLines(refused, h - 4, kWorldColumn);
        }
        QuadColor(1, 0.5f, 0.4f, 1);
        DrawTwoLines(refused, right, y, h - 4);
        QuadColor(1, 1, 1, 1);
        DrawFixedLine("N: another name  K: your identity code", right, y - step * 2, h - 4, kWorldColumn);
    }
}

}  // namespace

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
void DrawTypedText(std::string_view typed, float x, float y, float height) {
    DrawGlyphText(typed, x, y, height);
    QuadColor(1, 0.85f, 0.4f, 0.45f);
    float pen = x;
    for (std::size_t i = 0; i < typed.size();) {
        const bool space = typed[i] == ' ';
        const float advance = GlyphAdvance(NextGlyphCharacter(typed, i)) * height;
        if (space) DrawGlyphText(".", pen + (advance - GlyphAdvance('.') * height) / 2, y + height * 0.18f, height);
        pen += advance;
    }
    QuadColor(1, 0.85f, 0.4f, 1);
    // A little past the pen, clear of an underscore's end.
    DrawGlyphText("|", pen + (0.06f - GlyphAdvance('|') / 2) * height, y, height);
}

void DrawWorldEntry() {
    const sWorldView& v = gView;
    constexpr float width = 944;
    if (v.typingCode) {
        DrawFixedLine("Identity code from your other device:", 40, 560, 36, width);
        QuadColor(1, 0.85f, 0.4f, 1);
        // Hex digits and spaces: 60 of them to a line.
        const std::string_view typed = v.typed;
        if (typed.size() > 60) {
            DrawGlyphText(typed.substr(0, 60), 40, 510, 28);
            DrawTypedText(typed.substr(60), 40, 478, 28);
        } else {
            DrawTypedText(typed, 40, 510, 28);
        }
        QuadColor(1, 1, 1, 1);
        DrawFixedLine("0-9 and a-f, spaces as you like. Your name then goes with it.", 40, 436, 28, width);
        DrawFixedLine("Enter: keep it   Backspace: erase   Esc: not now", 40, 400, 28, width);
    } else {
        DrawFixedLine("Your name on the board:", 40, 560, 36, width);
        QuadColor(1, 0.85f, 0.4f, 1);
        DrawTypedText(v.typed, 40, 510, 44);
        QuadColor(1, 1, 1, 1);
        static sMadeLine letters, spaces;
        DrawMadeLine(MadeLine(letters, "", kNameRuleLetters, "", 28, width), 40, 450, 28);
        DrawMadeLine(MadeLine(spaces, "", kNameRuleSpaces, "", 28, width), 40, 418, 28);
        DrawFixedLine("Enter: keep it   Backspace: erase   Esc: not now", 40, 380, 28, width);
        static sMadeLine sent;
        if (!gSettings.name.empty())
            DrawMadeLine(MadeLine(sent, "Runs already sent stay under ", gSettings.name, ".", 28, width), 40, 330, 28);
    }
    if (!v.problem.empty()) {
        static sMadeLine problem;
        QuadColor(1, 0.5f, 0.4f, 1);
        DrawMadeLine(MadeLine(problem, "Not taken: ", v.problem, "", 28, width), 40, v.typingCode ? 350 : 290, 28);
        QuadColor(1, 1, 1, 1);
    }
}

void DrawWorldView() {
    const sWorldView& v = gView;
    DrawRecordsPanel();
    DrawRecordsTabs(true);

    QuadBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // The periods, the chosen one bright; their places measured once.
    constexpr float kPeriodHeight = 30;
    static float periodX[kWorldPeriods];
    if (periodX[0] == 0) {
        float x = 60;
        for (int p = 0; p < kWorldPeriods; ++p) {
            periodX[p] = x;
            x += GlyphTextWidth(kPeriodWords[p], kPeriodHeight) + 36;
        }
    }
    for (int p = 0; p < kWorldPeriods; ++p) {
        QuadColor(1, 1, 1, p == static_cast<int>(v.period) ? 1.0f : 0.35f);
        DrawGlyphText(kPeriodWords[p], periodX[p], 676, kPeriodHeight);
    }
    QuadColor(1, 1, 1, 1);
    if (!gSettings.board.empty()) DrawGlyphText(gSettings.board, kWorldBoardLeft, 676, kWorldBoardHeight, v.boardSqueeze);

    const float top = kWorldRowsTop, step = kWorldRowStep, h = kWorldRowStep;
    // Why the rows are not there, in words, made again when that changes.
    static sTwoLines message;
    static int madeKind = -1;
    static std::string madeFrom;
    const int kind = gSettings.board.empty() ? 1 : !v.loaded ? 2 : !v.page.reached ? 3 : 0;
    std::string_view from;
    if (kind == 1) from = PlatformNoBoardHint();
    if (kind == 3) from = v.page.reason;
    if (kind != madeKind || from != madeFrom) {
        madeKind = kind;
        madeFrom = from;
        message.text = kind == 1   ? "No board set. " + madeFrom
                       : kind == 2 ? "Reading the board..."
                       : kind == 3 ? "Board not reached (" + madeFrom + ")"
                                   : std::string();
        BreakTwoLines(message, 30, 944);
    }
    if (v.typing) {
        DrawWorldEntry();
    } else if (!message.text.empty()) {
        DrawTwoLines(message, 40, 400, 30);
    } else {
        if (ChosenWorldRow() != nullptr) {
            QuadBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            GetTexture("Records row.png")->Bind(0);
            DrawQuad(WorldRowAt(v.chosen) + Vec2f(kWorldColumn / 2, 0), Vec2f(kWorldColumn + 16, step));
            QuadBlendFunc(GL_SRC_ALPHA, GL_ONE);
        }
        if (!v.why.empty()) {
            static sMadeLine why;
            DrawMadeLine(MadeLine(why, "", v.why, "", h, kWorldColumn), kWorldLeft, top - step * 11.5f, h);
        }
        DrawFixedLine("World top 10", kWorldLeft, top, h, kWorldColumn);
        for (std::size_t i = 0; i < v.topLines.size(); ++i)
            DrawWorldLine(v.topLines[i], kWorldLeft, top - step * static_cast<float>(i + 1));
        DrawPlayerColumn();
    }
    if (v.showCode && !v.typing) {
        DrawFixedLine("Identity code (keep it secret; K on another device takes it):", 40, 112, 24, 944);
        static sMadeLine code;
        DrawMadeLine(MadeLine(code, "", v.code, "", 24, 944), 40, 84, 24);
    }
    DrawFixedLine("Left, Right: pages  1-4, P: period  Enter: watch  N: name  I, K: identity code  Esc: back", 40, 36,
                  30, 944);
    DrawVolumeLevel(SDL_GetTicks());
    QuadColor(1, 1, 1, 1);
}

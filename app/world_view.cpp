#include "app/world_view.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <iostream>

#include "app/frame.h"
#include "app/gamepad.h"
#include "app/input.h"
#include "app/platform.h"
#include "app/volume.h"
#include "net/world_rows.h"
#include "render/draw.h"
#include "render/texture.h"
#include "saves/outbox.h"
#include "saves/player_files.h"

namespace {

// The letters: height to width, as the generated images are drawn (64 by 128,
// the ink a little narrower than the cell).
constexpr float kLetterAspect = 0.5f, kLetterAdvance = 0.46f;
const float kTabY = 736, kTabX[2] = {300, 724};
const Vec2f kTabSize(240, 60);

struct sWorldView {
    eWorldPeriod period = eWorldPeriod::kAll;
    unsigned serial = 0;
    bool loading = false;
    bool loaded = false;
    sWorldPage page;
    int localWaiting = 0;
};
sWorldView gView;

const char* const kPeriodWords[kWorldPeriods] = {"all time", "this week", "today"};

void Ask() {
    sWorldView& v = gView;
    std::string data;
    v.localWaiting = PlayerFolderPath(PlayerFolder::kData, data) ? static_cast<int>(WaitingRuns(data).size()) : 0;
    v.loaded = false;
    if (gSettings.board.empty()) return;
    sWorldAsk ask;
    ask.board = gSettings.board;
    ask.name = gSettings.name;
    ask.period = v.period;
    ask.serial = ++v.serial;
    v.loading = true;
    PlatformWorldAsk(ask);
}

void ChoosePeriod(int period) {
    const auto next = static_cast<eWorldPeriod>((period + kWorldPeriods) % kWorldPeriods);
    if (next == gView.period && (gView.loading || gView.loaded)) return;
    gView.period = next;
    Ask();
}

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

void OpenWorldView() { Ask(); }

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
    default:
        return false;
    }
}

bool WorldViewPad(const sPadState& pad, const sPadState& was) {
    if (pad.x && !was.x) {
        ChoosePeriod(static_cast<int>(gView.period) + 1);
        return true;
    }
    return false;
}

void UpdateWorldView() {
    sWorldView& v = gView;
    sWorldPage page;
    while (PlatformWorldTake(page)) {
        if (page.ask.serial != v.serial) continue;  // an older period's read
        v.loading = false;
        v.loaded = true;
        v.page = std::move(page);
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
        x += (static_cast<float>(word.size()) + 3) * 28 * kLetterAdvance;
    }
    QuadColor(1, 1, 1, 1);
    if (!v.page.ask.board.empty() || !gSettings.board.empty())
        DrawWorldText(gSettings.board, 560, 676, 20);

    const float top = 630, step = 26, h = 22;
    std::string message;
    if (gSettings.board.empty()) {
        message = "No board set. Start once with  glowchain --board URL --name NAME";
    } else if (!v.loaded) {
        message = "Reading the board...";
    } else if (!v.page.reached) {
        message = "Board not reached (" + v.page.reason + ")";
    }
    if (!message.empty()) {
        DrawWorldText(message.substr(0, 78), 40, 400, 26);
        if (message.size() > 78) DrawWorldText(message.substr(78, 78), 40, 370, 26);
    } else {
        DrawWorldText("World top 10", 40, top, h);
        for (std::size_t i = 0; i < v.page.top.size(); ++i)
            DrawWorldText(RowText(v.page.top[i]), 40, top - step * static_cast<float>(i + 1), h);
        const float right = 540;
        if (v.page.ask.name.empty()) {
            DrawWorldText("No name yet. Start once with", right, top, h);
            DrawWorldText("glowchain --name NAME", right, top - step, h);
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
    DrawWorldText("Left, Right: your best / world   1 2 3, P: period   Esc: back", 80, 36, 24);
    DrawVolumeLevel(SDL_GetTicks());
    QuadColor(1, 1, 1, 1);
}

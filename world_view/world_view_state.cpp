// The world view's state and its reads, beneath its input, its entry and its
// drawing: each of those asks here, none of them asks another.
#include "world_view/world_view_state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/platform.h"
#include "core/volume.h"
#include "render/glyph_text.h"

// Holds the one state object the world view shares and turns ranking pages into lines ready to
// draw. AskWorldPage notes the local and refused runs, then sends a request numbered by the
// serial; TakeWorldPage stores a page and measures its rows once, so drawing need not. Row indexes
// run through the top rows first and then the rows around the player, and both WorldRowAt and
// ChosenWorldRow count that way.
sWorldView gView;

namespace {

// Any status other than listed or pending reads as refused, with the run's reason.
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

// The page is moved in first, so the lines must be built from v.page. Neither the loading flags
// nor the chosen index change here.
void TakeWorldPage(sWorldPage&& page) {
    sWorldView& v = gView;
    v.page = std::move(page);
    v.topLines.clear();
    for (const sWorldRow& row : v.page.top) v.topLines.push_back(WorldLine(row));
    v.aroundLines.clear();
    for (const sWorldRow& row : v.page.around) v.aroundLines.push_back(WorldLine(row));
    v.latestLines.clear();
    for (const sWorldRun& run : v.page.latest) v.latestLines.push_back(RunText(run).substr(0, 40));
    char head[80];
    if (v.page.rank > 0)
        std::snprintf(head, sizeof head, "%s: rank %d", v.page.ask.name.c_str(), v.page.rank);
    else
        std::snprintf(head, sizeof head, "%s: no listed run", v.page.ask.name.c_str());
    v.head = head;
}

float WorldSqueeze(std::string_view text, float height, float width) {
    const float natural = GlyphTextWidth(text, height);
    return natural > width && natural > 0 ? width / natural : 1.0f;
}

float FixedLineSqueeze(const char* text, float height, float width) {
    struct sMeasured {
        const char* text;
        float height, width, squeeze;
    };
    // Entries match by the text's address, not its letters, so a reused buffer would get a stale
    // squeeze. Once 32 are held, further texts are measured on every call.
    static sMeasured measured[32];
    static int count = 0;
    for (int i = 0; i < count; ++i) {
        const sMeasured& m = measured[i];
        if (m.text == text && m.height == height && m.width == width) return m.squeeze;
    }
    const float squeeze = WorldSqueeze(text, height, width);
    if (count < 32) measured[count++] = sMeasured{text, height, width, squeeze};
    return squeeze;
}

sWorldLine WorldLine(const sWorldRow& row) {
    sWorldLine line;
    std::snprintf(line.rank, sizeof line.rank, "%d", row.rank);
    std::snprintf(line.total, sizeof line.total, "%ld", row.total);
    line.name = row.name;
    const float h = kWorldRowStep;
    // Room for a rank of three digits; a wider one (a hostile board's) pushes the name on.
    const float rank = GlyphTextWidth(line.rank, h), rankRoom = std::max(GlyphTextWidth("999", h), rank);
    line.rankAt = rankRoom - rank;
    line.nameAt = rankRoom + kWorldGap;
    line.totalAt = kWorldColumn - GlyphTextWidth(line.total, h);
    // With the name at 56 and the total at 360, the name has 360 - 14 - 56 = 290. The floor of 1
    // keeps the width positive when rank and total leave no room.
    line.squeeze = WorldSqueeze(line.name, h, std::max(1.0f, line.totalAt - kWorldGap - line.nameAt));
    return line;
}

void AskWorldPage() {
    sWorldView& v = gView;
    v.boardSqueeze = WorldSqueeze(gSettings.board, kWorldBoardHeight, kWorldBoardRight - kWorldBoardLeft);
    v.localWaiting = PlatformWaitingRuns();
    v.refusal = PlatformBoardRefusal();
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

// With ten top rows, i = 10 is the first on the right, at height 630 - 28 = 602.
Vec2f WorldRowAt(int i) {
    const int top = static_cast<int>(gView.page.top.size());
    if (i < top) return Vec2f(kWorldLeft, kWorldRowsTop - kWorldRowStep * static_cast<float>(i + 1));
    return Vec2f(kWorldRight, kWorldRowsTop - kWorldRowStep * static_cast<float>(i - top + 1));
}

// The pointer is into v.page, so it does not outlast the next TakeWorldPage. An index past both
// lists, as after a shorter page, gives null.
const sWorldRow* ChosenWorldRow() {
    const sWorldView& v = gView;
    const auto at = static_cast<std::size_t>(v.chosen);
    if (v.chosen < 0) return nullptr;
    if (at < v.page.top.size()) return &v.page.top[at];
    if (at - v.page.top.size() < v.page.around.size()) return &v.page.around[at - v.page.top.size()];
    return nullptr;
}

// The world view's state and its reads, beneath its input, its entry and its
// drawing: each of those asks here, none of them asks another.
#include "app/world_view_state.h"

#include "app/platform.h"
#include "app/volume.h"

sWorldView gView;

void AskWorldPage() {
    sWorldView& v = gView;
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

Vec2f WorldRowAt(int i) {
    const int top = static_cast<int>(gView.page.top.size());
    if (i < top) return Vec2f(kWorldLeft, kWorldRowsTop - kWorldRowStep * static_cast<float>(i + 1));
    return Vec2f(kWorldRight, kWorldRowsTop - kWorldRowStep * static_cast<float>(i - top + 1));
}

const sWorldRow* ChosenWorldRow() {
    const sWorldView& v = gView;
    const auto at = static_cast<std::size_t>(v.chosen);
    if (v.chosen < 0) return nullptr;
    if (at < v.page.top.size()) return &v.page.top[at];
    if (at - v.page.top.size() < v.page.around.size()) return &v.page.around[at - v.page.top.size()];
    return nullptr;
}

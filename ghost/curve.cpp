/*
 * Records the running game's total second by second and draws it on the end screen against a
 * second curve, the raced ghost's or the best game's. NoteGameCurve fills gGame; FindBestCurve
 * starts a search whose answer BestFound leaves in gBest under its lock; TakeOther turns the
 * ghost's course or that answer into gOther when the curves are drawn or asked for. ResetGameCurve
 * must come before a new game's first note, or the old totals stay.
 */
#include "ghost/curve.h"

#include <GL/glew.h>

#include <algorithm>
#include <mutex>
#include <string>

#include "core/platform.h"
#include "core/results.h"
#include "base/constants.h"
#include "game/world.h"
#include "ghost/ghost.h"
#include "render/draw.h"
#include "render/glyph_text.h"
#include "render/texture.h"
#include "saves/course.h"
#include "saves/replay_folder.h"

namespace {

// One slot for each whole second from 0 to kQuitMs / 1000, both included.
constexpr int kSeconds = kQuitMs / 1000 + 1;
constexpr int kMostLevels = 16;
// The panel, under the end caption's numbers.
constexpr float kLeft = 262, kRight = 762, kBottom = 18, kTop = 124;

struct sCurve {
    int totals[kSeconds] = {};
    // Stays -1 until the first note, which is how the end screen knows there is nothing to show.
    int last = -1;  // the last second written
    int levelSeconds[kMostLevels] = {};
    int levels = 0;
    int levelReached = 1;
};

sCurve gGame;
// Beside it: the ghost's (from its course) or the best game's.
sCurve gOther;
bool gOtherKnown = false;
const char* gOtherName = "";

// The best game's course, found off the main loop.
struct sBestFinding {
    std::mutex lock;
    bool done = false, ok = false;
    unsigned generation = 0;
    sCourse course;
};
sBestFinding gBest;
unsigned gBestWanted = 0;

void FromCourse(const sCourse& course, sCurve& curve) {
    curve = sCurve();
    std::size_t cursor = 0;
    for (int s = 0; s < kSeconds; ++s) {
        const sCoursePoint* p = CourseAt(course, static_cast<long long>(s) * 1000, cursor);
        curve.totals[s] = p != nullptr ? p->total : 0;
    }
    curve.last = kSeconds - 1;
    // Each point is compared with the one before, so a jump of two levels between points leaves
    // one mark; a point at 12500 ms marks second 12.
    for (std::size_t i = 1; i < course.points.size() && curve.levels < kMostLevels; ++i)
        if (course.points[i].level > course.points[i - 1].level)
            curve.levelSeconds[curve.levels++] = course.points[i].ms / 1000;
}

void BestFound(unsigned generation, bool checked, const std::string& text) {
    sCourse course;
    // The text is parsed before the lock is taken, so the lock is held just long enough to hand
    // the result over.
    const bool ok = checked && ReadCourse(text, course) && !course.points.empty();
    std::lock_guard<std::mutex> hold(gBest.lock);
    // A newer search has begun since this one started, so its late answer is dropped.
    if (generation != gBest.generation) return;
    gBest.done = true;
    gBest.ok = ok;
    gBest.course = std::move(course);
}

// The other curve, once it is known: the ghost's first, else the best's.
void TakeOther() {
    if (gOtherKnown) return;
    const sCourse* ghost = RacedCourse();
    if (ghost != nullptr) {
        FromCourse(*ghost, gOther);
        gOtherKnown = true;
        gOtherName = "ghost";
        return;
    }
    // Drawing must not wait for the search: if the lock is taken or no result is ready, the next
    // call tries again.
    std::unique_lock<std::mutex> hold(gBest.lock, std::try_to_lock);
    if (!hold.owns_lock() || !gBest.done || gBest.generation != gBestWanted || !gBest.ok) return;
    FromCourse(gBest.course, gOther);
    gOtherKnown = true;
    gOtherName = "best";
}

void DrawCurve(const sCurve& curve, int top, float r, float g, float b) {
    // A total equal to top lands at 18 + 4 + 98 = 120, just under the panel's top edge at 124.
    const float scale = (kTop - kBottom - 8) / static_cast<float>(std::max(1, top));
    for (int s = 0; s <= curve.last && s < kSeconds; s += 2) {
        const float x = kLeft + (kRight - kLeft) * static_cast<float>(s) / (kSeconds - 1);
        const float y = kBottom + 4 + static_cast<float>(std::max(0, curve.totals[s])) * scale;
        QuadColor(r, g, b, 0.9f);
        DrawSquare(x, y, 5);
    }
    QuadColor(1, 0.8f, 0.3f, 1);
    for (int i = 0; i < curve.levels; ++i) {
        const float x = kLeft + (kRight - kLeft) * static_cast<float>(curve.levelSeconds[i]) / (kSeconds - 1);
        DrawQuad(Vec2f(x, kTop - 6), Vec2f(4, 12));
    }
}

}  // namespace

void ResetGameCurve() {
    gGame = sCurve();
    // gBest is left alone, so a course already found can serve the next game as well.
    gOtherKnown = false;
}

void NoteGameCurve(int elapsedMs) {
    if (gWorld.showSplash) return;
    const int s = std::clamp(elapsedMs / 1000, 0, kSeconds - 1);
    const int total = gWorld.GameTotal();
    // Seconds skipped since the last note repeat its total: after second 10, a note at 13 fills 11
    // and 12 from 10. Before the first note they are 0.
    for (int t = std::max(0, gGame.last + 1); t < s; ++t) gGame.totals[t] = gGame.last >= 0 ? gGame.totals[gGame.last] : 0;
    gGame.totals[s] = total;
    gGame.last = std::max(gGame.last, s);
    const int level = gWorld.LevelReached();
    if (level > gGame.levelReached && gGame.levels < kMostLevels) gGame.levelSeconds[gGame.levels++] = s;
    gGame.levelReached = std::max(gGame.levelReached, level);
}

void FindBestCurve() {
    const ScoreTable table = CurrentTable();
    std::string path;
    if (table.empty() || !ReplayFilePath(table.front().id, path)) return;
    {
        std::lock_guard<std::mutex> hold(gBest.lock);
        // The new number makes an answer still under way stale, and clearing done keeps the
        // previous course from being taken for this search's.
        gBestWanted = ++gBest.generation;
        gBest.done = false;
    }
    // Called with the lock released: BestFound takes the same mutex, and would deadlock if it were
    // run from within this call.
    PlatformFindCourse(path, gBestWanted, BestFound);
}

sEndCurves EndCurves() {
    sEndCurves c;
    if (gGame.last < 0) return c;
    TakeOther();
    c.game = gGame.totals;
    // A count, not an index: a last second of 41 gives 42 entries.
    c.gameSeconds = gGame.last + 1;
    c.gameLevels = gGame.levelSeconds;
    c.gameLevelCount = gGame.levels;
    if (gOtherKnown) {
        c.other = gOther.totals;
        c.otherSeconds = gOther.last + 1;
        c.otherName = gOtherName;
        c.otherLevels = gOther.levelSeconds;
        c.otherLevelCount = gOther.levels;
    }
    return c;
}

void DrawEndCurve(int elapsedMs) {
    if (gWorld.showSplash || elapsedMs < kEndCaptionMs || gGame.last < 0 || Headless()) return;
    TakeOther();
    // Both curves share one scale, set by the higher peak, so their heights can be compared and
    // neither leaves the panel.
    int top = 1;
    for (int s = 0; s <= gGame.last; ++s) top = std::max(top, gGame.totals[s]);
    if (gOtherKnown)
        for (int s = 0; s < kSeconds; ++s) top = std::max(top, gOther.totals[s]);
    QuadEnableBlend();
    QuadBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GetTexture("Records row.png")->Bind(0);
    QuadColor(0.05f, 0.05f, 0.15f, 0.75f);
    DrawQuad(Vec2f((kLeft + kRight) / 2, (kBottom + kTop) / 2 + 8), Vec2f(kRight - kLeft + 24, kTop - kBottom + 44));
    // The panel was blended normally to darken what lies behind it; from here on, colours add up,
    // so the dots glow.
    QuadBlendFunc(GL_SRC_ALPHA, GL_ONE);
    GetTexture("ShieldDotBright.png")->Bind(0);
    if (gOtherKnown) DrawCurve(gOther, top, 1.0f, 0.55f, 0.9f);
    DrawCurve(gGame, top, 0.4f, 1.0f, 0.8f);
    QuadColor(0.4f, 1.0f, 0.8f, 1);
    DrawGlyphText("this game", kLeft, kTop + 16, 18);
    if (gOtherKnown) {
        QuadColor(1.0f, 0.55f, 0.9f, 1);
        DrawGlyphText(gOtherName, kLeft + 160, kTop + 16, 18);
    }
    QuadColor(1, 1, 1, 1);
}

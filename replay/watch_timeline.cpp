/*
 * Draws a replay's score curve, level advances, position and speed from one shared sTimeline.
 * SetWatchTimeline does the costly part once a replay, boiling the course down to fixed samples;
 * SetWatchPosition then only moves the marker and DrawWatchTimeline only reads. Without a course
 * nothing is drawn.
 */
#include "replay/watch_timeline.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "render/draw.h"
#include "render/glyph_text.h"
#include "render/texture.h"
#include "replay/viewer.h"
#include "saves/course.h"

namespace {

constexpr int kCurvePoints = 256;
constexpr float kLeft = 12, kRight = 1012, kBottom = 6, kHeight = 40;

struct sTimeline {
    bool on = false;
    long long totalMs = 0;
    long long atMs = 0;
    int speedIndex = kWatchNormalSpeed;
    // Made once a replay: the curve's heights (0..1) and the level advances' places (0..1).
    float curve[kCurvePoints] = {};
    std::vector<float> levels;
};
sTimeline gTimeline;

float Across(long long ms) {
    const long long total = std::max(1LL, gTimeline.totalMs);
    const float share = static_cast<float>(std::clamp(ms, 0LL, total)) / static_cast<float>(total);
    return kLeft + (kRight - kLeft) * share;
}

}  // namespace

void SetWatchTimeline(const sCourse* course, long long totalMs) {
    sTimeline& t = gTimeline;
    t.on = course != nullptr;
    // Must be set before the level times are placed below, because Across reads it.
    t.totalMs = totalMs;
    t.atMs = 0;
    t.levels.clear();
    if (course == nullptr) return;
    // Starting at 1 keeps the division below sound for a course that never scores above 0.
    int best = 1;
    for (const sCoursePoint& p : course->points) best = std::max(best, p.total);
    std::size_t cursor = 0;
    for (int i = 0; i < kCurvePoints; ++i) {
        // Sample 0 falls on the start and sample 255 exactly on totalMs. The times only rise, so
        // the shared cursor lets CourseAt walk the points once.
        const long long ms = totalMs * i / (kCurvePoints - 1);
        const sCoursePoint* p = CourseAt(*course, ms, cursor);
        // Totals may be negative; they are drawn as 0 so that the heights stay within 0..1.
        const int total = p != nullptr ? std::max(0, p->total) : 0;
        t.curve[i] = static_cast<float>(total) / static_cast<float>(best);
    }
    std::vector<std::int32_t> times;
    CourseLevelTimes(*course, times);
    // Stored as finished x positions, ready to draw.
    for (std::int32_t ms : times) t.levels.push_back(Across(ms));
}

void SetWatchPosition(long long atMs, int speedIndex) {
    gTimeline.atMs = atMs;
    gTimeline.speedIndex = speedIndex;
}

void DrawWatchTimeline() {
    const sTimeline& t = gTimeline;
    if (!t.on) return;
    QuadEnableBlend();
    QuadBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The band, dark, under the curve.
    GetTexture("Records row.png")->Bind(0);
    QuadColor(0.1f, 0.1f, 0.2f, 0.7f);
    // Reaches 4 beyond the curve's ends at each side and 3 above and below.
    DrawQuad(Vec2f((kLeft + kRight) / 2, kBottom + kHeight / 2), Vec2f(kRight - kLeft + 8, kHeight + 6));
    QuadBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // The curve: bright up to where the view is, faint beyond.
    GetTexture("ShieldDotBright.png")->Bind(0);
    const float at = Across(t.atMs);
    for (int i = 0; i < kCurvePoints; ++i) {
        const float x = kLeft + (kRight - kLeft) * static_cast<float>(i) / (kCurvePoints - 1);
        QuadColor(0.4f, 1, 0.8f, x <= at ? 1.0f : 0.35f);
        // Heights run from y 8 to 42, inside the band's 6 to 46.
        DrawSquare(x, kBottom + 2 + t.curve[i] * (kHeight - 6), 5);
    }
    // The level advances, in gold, and where the view is.
    GetTexture("Marker.png")->Bind(0);
    QuadColor(1, 0.8f, 0.3f, 1);
    for (float x : t.levels) DrawQuad(Vec2f(x, kBottom + kHeight - 4), Vec2f(10, 10));
    QuadColor(1, 1, 1, 1);
    DrawQuad(Vec2f(at, kBottom + kHeight / 2), Vec2f(4, kHeight + 6));
    // Where and how fast, in words.
    char line[48];
    // speedIndex is used unchecked, so SetWatchPosition must be given an index into kWatchSpeeds.
    std::snprintf(line, sizeof line, "%lld s  x%g", t.atMs / 1000,
                  static_cast<double>(kWatchSpeeds[t.speedIndex]));
    DrawGlyphText(line, kRight - 150, kBottom + kHeight + 18, 20);
    // Leaves the colour white, so the gold or faint tints do not carry over to what is drawn next.
    QuadColor(1, 1, 1, 1);
}

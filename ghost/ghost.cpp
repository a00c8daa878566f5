/*
 * Races a recorded course against the game under way and reports the difference in totals.
 * Choosing a ghost resets gRace, raises the generation and asks the platform for the course; the
 * answer lands in gFinding under its lock, and NoteRace moves it into gRace on a later frame.
 * Drawing and the pace lines take the ghost from gRace through GhostAt, which gives none until the
 * race is on and its course known. StartRace has to follow ChooseGhost, while RaceKnownCourse does
 * the work of both.
 */
#include "ghost/ghost.h"

#include <GL/glew.h>

#include <cstdio>
#include <iostream>
#include <mutex>

#include "core/platform.h"
#include "game/world.h"
#include "render/draw.h"
#include "render/glyph_text.h"
#include "render/texture.h"
#include "saves/course.h"

namespace {

constexpr int kPaceEveryMs = 30000;

// What is found for the chosen ghost, off the main loop; the generation tells
// a course found for an earlier choice from the current one's.
struct sFinding {
    std::mutex lock;
    unsigned generation = 0;
    bool done = false;
    bool ok = false;
    sCourse course;
};
sFinding gFinding;

// The game's own side of the race, used without gFinding's lock. A chosen ghost with neither known
// nor failed set is still being looked for.
struct sRace {
    bool chosen = false;
    unsigned generation = 0;
    std::string id, name;
    bool known = false;  // the course is here
    bool failed = false;
    bool on = false;     // a game with this ghost is under way
    bool announced = false;
    int nextPaceMs = kPaceEveryMs;
    std::size_t cursor = 0;
    sCourse course;
};
sRace gRace;

// Parses before taking the lock, so that it is held only for the handover. An empty course counts
// as failed, since NoteRace reads points.back().
void GhostCourseFound(unsigned generation, bool checked, const std::string& text) {
    sCourse course;
    const bool ok = checked && ReadCourse(text, course) && !course.points.empty();
    std::lock_guard<std::mutex> hold(gFinding.lock);
    if (generation != gFinding.generation) return;
    gFinding.done = true;
    gFinding.ok = ok;
    gFinding.course = std::move(course);
}

const sCoursePoint* GhostAt(int elapsedMs) {
    sRace& r = gRace;
    if (!r.on || !r.known) return nullptr;
    return CourseAt(r.course, elapsedMs, r.cursor);
}

}  // namespace

void ChooseGhost(const std::string& replayPath, const std::string& id, const std::string& name) {
    sRace& r = gRace;
    r = sRace();
    r.chosen = true;
    r.id = id;
    r.name = name;
    {
        std::lock_guard<std::mutex> hold(gFinding.lock);
        r.generation = ++gFinding.generation;
        gFinding.done = false;
        gFinding.course.points.clear();
    }
    // Called with the lock released, because GhostCourseFound takes the same mutex.
    PlatformFindCourse(replayPath, r.generation, GhostCourseFound);
}

void RaceKnownCourse(const sCourse& course, const std::string& id, const std::string& name) {
    ForgetGhost();
    sRace& r = gRace;
    r.chosen = r.known = r.on = true;
    r.generation = gFinding.generation;
    r.id = id;
    r.name = name;
    r.course = course;
}

// Raising the generation makes GhostCourseFound drop the result of a search still running.
void ForgetGhost() {
    std::lock_guard<std::mutex> hold(gFinding.lock);
    ++gFinding.generation;
    gRace = sRace();
}

bool GhostChosen() { return gRace.chosen; }

// Points into gRace, so what it shows lasts only until another ghost is chosen or this one
// forgotten.
const sCourse* RacedCourse() { return gRace.on && gRace.known ? &gRace.course : nullptr; }

// Works before the course is found: the ghost then joins at the current second once NoteRace has
// it.
void StartRace() {
    sRace& r = gRace;
    if (!r.chosen) return;
    r.on = true;
    r.nextPaceMs = kPaceEveryMs;
    r.cursor = 0;
}

void NoteRace(int elapsedMs) {
    sRace& r = gRace;
    if (!r.chosen) return;
    if (!r.known && !r.failed) {
        // Only tries the lock, so a frame never waits for the finder; a miss is retried on the
        // next frame.
        std::unique_lock<std::mutex> hold(gFinding.lock, std::try_to_lock);
        if (hold.owns_lock() && gFinding.done && gFinding.generation == r.generation) {
            r.known = gFinding.ok;
            r.failed = !gFinding.ok;
            r.course.points.swap(gFinding.course.points);
            if (r.failed) std::cout << "ghost: " << r.id << " cannot be raced: its replay does not play" << std::endl;
        }
    }
    if (!r.on || !r.known) return;
    if (!r.announced) {
        r.announced = true;
        std::cout << "ghost: " << r.id << " (" << r.name << ", total " << r.course.points.back().total << ")"
                  << std::endl;
    }
    // One line for each 30 s of play passed; a mark passed while the course
    // was still being found is not made up for.
    while (elapsedMs >= r.nextPaceMs) {
        const int mark = r.nextPaceMs;
        r.nextPaceMs += kPaceEveryMs;
        const sCoursePoint* ghost = GhostAt(elapsedMs);
        if (ghost == nullptr || elapsedMs - mark >= kPaceEveryMs) continue;
        char line[64];
        std::snprintf(line, sizeof line, "pace: %+d at %d s", gWorld.GameTotal() - ghost->total, mark / 1000);
        std::cout << line << std::endl;
    }
}

void DrawGhost(int elapsedMs) {
    if (!gRace.on || gWorld.showSplash) return;
    const sCoursePoint* ghost = GhostAt(elapsedMs);
    if (ghost == nullptr || Headless()) return;
    // Drawn in the world's own blending, which is put back as it was.
    FlushQuads();
    ForgetQuadState();
    const GLboolean blending = glIsEnabled(GL_BLEND);
    // Read back from GL because the additive blending below would otherwise carry over into the
    // world drawn next.
    GLint source = GL_ONE, destination = GL_ZERO;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &destination);
    QuadEnableBlend();
    QuadBlendFunc(GL_SRC_ALPHA, GL_ONE);
    GetTexture("Ship.png")->Bind(0);
    QuadColor(1.0f, 0.55f, 0.9f, 0.4f);
    const float size = gWorld.player.size > 0 ? gWorld.player.size : 48.0f;
    DrawQuad(Vec2f(ghost->x, ghost->y), Vec2f(size, size));
    QuadColor(1, 1, 1, 1);
    QuadBlendFunc(static_cast<unsigned>(source), static_cast<unsigned>(destination));
    if (!blending) QuadDisableBlend();
}

void DrawPace(int elapsedMs) {
    if (!gRace.on || gWorld.showSplash) return;
    const sCoursePoint* ghost = GhostAt(elapsedMs);
    if (ghost == nullptr) return;
    const int pace = gWorld.GameTotal() - ghost->total;
    char line[48];
    std::snprintf(line, sizeof line, "pace %+d", pace);
    QuadEnableBlend();
    QuadBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // A tie counts as ahead and shows as "+0".
    if (pace >= 0) {
        QuadColor(0.5f, 1, 0.6f, 1);
    } else {
        QuadColor(1, 0.5f, 0.45f, 1);
    }
    DrawGlyphText(line, 830, 52, 24);
    std::snprintf(line, sizeof line, "ghost L%d", ghost->level);
    QuadColor(1.0f, 0.55f, 0.9f, 1);
    DrawGlyphText(line, 830, 24, 22);
    QuadColor(1, 1, 1, 1);
}

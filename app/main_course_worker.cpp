// The page's course finder, run in a Web Worker (web/course-worker.js): the
// game's own check of a replay, unseen, in an instance of the game of its own,
// so that a ghost's or the best game's course is found while the page plays
// on. The page gives it the level files it plays with; a fresh worker checks
// each replay, as the desktop checks each in a fresh process.
#include <emscripten.h>

#include <sstream>
#include <string>

#include "app/run_replay.h"

namespace {

std::string gCourse;

}  // namespace

// The course of the replay at path (WriteCourse's text), "" when it does not
// check out.
extern "C" EMSCRIPTEN_KEEPALIVE const char* glowchain_course(const char* path) {
    std::ostringstream course;
    const int status = RunCheck(path != nullptr ? path : "", false, nullptr, &course);
    gCourse = status == 0 ? course.str() : std::string();
    return gCourse.c_str();
}

int main() { return 0; }

// A run's course: where the ship was, the game's total and the level reached
// after every frame of play, as a replay's unseen playing finds them. The
// ghost flies it, the pace and the curves read it. Pure data: no window, no sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "saves/replay_file.h"

struct sCoursePoint {
    std::int32_t ms = 0;  // game time after the frame, from the click
    float x = 0, y = 0;   // the ship, in playfield units
    std::int32_t total = 0;
    std::int32_t level = 1;  // reached, 1-based
};

struct sCourse {
    std::vector<sCoursePoint> points;  // in time order
};

// The point in force at ms: the last at or before it (the first when none is).
// cursor remembers where the last look-up ended, so that looking up rising
// times costs nothing; any cursor is safe. nullptr for an empty course.
const sCoursePoint* CourseAt(const sCourse& course, long long ms, std::size_t& cursor);
// The total at each whole second from 0 to seconds - 1 (the last point's
// beyond the course's end, 0 before its start).
void CourseSeconds(const sCourse& course, int seconds, std::vector<int>& totals);
// The times at which the level reached went up.
void CourseLevelTimes(const sCourse& course, std::vector<std::int32_t>& ms);

// As text: "course 1" and a line "MS X Y TOTAL LEVEL" a point.
std::string WriteCourse(const sCourse& course);
// Reads what WriteCourse wrote; false (course emptied) for anything else:
// at most kReplayMaxFrames points, times rising within a game's bounds,
// positions finite, totals and levels within range.
bool ReadCourse(const std::string& text, sCourse& course);

// The command line's replays: glowchain --replay FILE [--check].
#pragma once

#include <iosfwd>
#include <string>

// Checks a replay file, then plays it back in a window, paced, shown and
// heard; the exit status: 0 played to its end, 1 diverged, 2 refused.
int RunReplay(const std::string& path);
// The check of glowchain --replay FILE --check, unseen (CheckReplay); digests:
// their lines on standard output.
// result: where the verdict goes as a record (saves/check_record.h), nullptr:
// nowhere but the lines printed.
// course: where the game's course goes (WriteCourse), nullptr: nowhere.
int RunCheck(const std::string& path, bool digests, std::ostream* result = nullptr, std::ostream* course = nullptr);

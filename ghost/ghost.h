// Racing a recorded run: its ship, a ghost, flies faintly under the HUD and a
// corner shows the pace (the player's total minus the ghost's at the same
// second) and the ghost's level. The ghost's course is found before the click
// by the game's own check of its replay, off the main loop; the ghost draws
// from it and touches nothing of the game, its replay or its digests.
#pragma once

#include <string>

// The next game's ghost: its replay file, and the id and name its line gives.
// The course is found from now on; a replay that does not check out makes no ghost.
void ChooseGhost(const std::string& replayPath, const std::string& id, const std::string& name);
// A ghost whose course is already known (a benchmark, a page that found it
// itself): chosen and under way at once.
struct sCourse;
void RaceKnownCourse(const sCourse& course, const std::string& id, const std::string& name);
// No ghost for the next game.
void ForgetGhost();
bool GhostChosen();

// At the click that starts play: the race begins ("ghost: ..." once its course is known).
void StartRace();
// After every frame of play: takes the course once it is found and prints
// "pace: <+/-n> at <s> s" every 30 s of play.
void NoteRace(int elapsedMs);
// In the frame, before the world: the ghost's ship; after the HUD: the pace.
// Without a race neither draws anything.
void DrawGhost(int elapsedMs);
// The raced ghost's course once it is known; nullptr before, or with none.
const sCourse* RacedCourse();
void DrawPace(int elapsedMs);

// The score's curve of the game under way: its total at every second of play
// and its level advances, shown on the end panel (from the end caption to the
// game's end) beside the ghost's curve, or else the player's best game's.
#pragma once

// A game's curve starts afresh: at the click, and where a replay begins.
void ResetGameCurve();
// After every frame of the world, played or replayed.
void NoteGameCurve(int elapsedMs);
// At the click of a game without a ghost: the best game's course is found
// (as a ghost's is) to be drawn beside this game's.
void FindBestCurve();
// Drawn over the playfield while the end caption and the numbers show.
void DrawEndCurve(int elapsedMs);

// The same curves for a page that draws its own end panel: this game's total
// at each second it was played (none before the click), the other's (the
// ghost's, or else the best game's) at each second of a whole game once it is
// known, and the seconds at which each one's level went up.
struct sEndCurves {
    const int* game = nullptr;
    int gameSeconds = 0;
    const int* other = nullptr;
    int otherSeconds = 0;
    const char* otherName = "";
    const int* gameLevels = nullptr;
    int gameLevelCount = 0;
    const int* otherLevels = nullptr;
    int otherLevelCount = 0;
};
sEndCurves EndCurves();

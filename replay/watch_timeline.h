// The timeline along the bottom of a watched replay: the score's curve over
// the whole replay, the level advances, where the view is and its speed.
#pragma once

struct sCourse;

// course: the replay's (it must outlive the watching); nullptr: no timeline.
void SetWatchTimeline(const sCourse* course, long long totalMs);
void SetWatchPosition(long long atMs, int speedIndex);
// Drawn over the playfield while a replay (not a demo) is watched.
void DrawWatchTimeline();

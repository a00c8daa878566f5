// The mark over the playfield that says what is shown: the "Records" label on
// the splash screen, or "Replay" or "Demo" over a game that is not live.
#pragma once

#include "game/vec.h"

enum class eWatchMark { kNone, kReplay, kDemo };
void SetWatchMark(eWatchMark mark);
// Drawn last in a frame, over the playfield.
void DrawRecordsMarks();

// Where the "Records" label and the marks stand (a click on the label opens the records).
const Vec2f kRecordsLabelAt(120, 736), kRecordsLabelSize(192, 48);

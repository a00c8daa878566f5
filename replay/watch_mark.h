// The mark over the playfield that says what is shown: the "Records" label on
// the splash screen, or "Replay" or "Demo" over a game that is not live.
#pragma once

#include <string>

#include "game/vec.h"

enum class eWatchMark { kNone, kReplay, kDemo };
// kNone also takes the caption away.
void SetWatchMark(eWatchMark mark);
// A line beside the mark while a replay is watched: whose run it is.
void SetWatchCaption(const std::string& caption);
// Drawn last in a frame, over the playfield.
void DrawRecordsMarks();

// Where the "Records" label and the marks stand (a click on the label opens the records).
const Vec2f kRecordsLabelAt(120, 736), kRecordsLabelSize(192, 48);
// The "Settings" label on the splash screen, the same size; a click on its
// words opens the settings (the corners beyond stay places to click
// the splash screen away).
const Vec2f kSettingsLabelAt(924, 22), kSettingsWordsSize(150, 36);

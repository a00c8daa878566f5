// The records' second page: the world board the player sends to, read in the
// background and drawn from the game's own letters. Its top ten, the player's
// rank with the names around it, the player's latest runs and their state,
// for all time, this week and today.
#pragma once

#include <string>

struct sPadState;

// The page is shown: a read of the chosen period begins (the view never
// waits for it), and the runs still in the local queue are counted.
void OpenWorldView();
// A key (SDL 1.2 code) while the page shows; the pad's buttons on the frame
// they go down. True when the view took it.
bool WorldViewKey(int sym);
bool WorldViewPad(const sPadState& pad, const sPadState& was);
// Takes a read once it is done, with its line on standard output.
void UpdateWorldView();
void DrawWorldView();

// The playfield frame begun with the backdrop and the records' panel, blending on.
void DrawRecordsPanel();
// The records' two tabs, at the top of either page; the one the pointer is
// on: 0 the records, 1 the world, -1 neither.
void DrawRecordsTabs(bool world);
int TabUnderPointer();

// Text in the view's letters: printable ASCII, left edge at x, centred on y.
void DrawWorldText(const std::string& text, float x, float y, float height);

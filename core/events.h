// The window's events, taken in one place for playing and for watching alike:
// the window closing, its resizing and focus, the fullscreen, pause and volume
// keys. In play the presses are latched for the next input snapshot and the
// records and the world view take their keys; while a replay is watched the
// viewer takes its own (replay/viewer.h) and the recorded game sees none.
#pragma once

struct sViewer;

// viewer: nullptr in play.
void DrainEvents(sViewer* viewer = nullptr);

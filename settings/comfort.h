// The comfort settings put into the game: calmer motion, the playfield's
// shape, and the pictures that name keys.
#pragma once

// After the settings change (and once at start-up): what the game draws and
// how follows them. Nothing changes with every setting at its default.
void ApplyComfort();
// The splash screen's how-to with the bound keys named, over the picture that
// leaves their places empty; nothing with the default keys.
void DrawSplashKeys();
// The pause panel's key to resume, likewise.
void DrawPausedKeys();
// The pause panel's picture for the keys bound now.
const char* PausedPanelImage(bool escapeGoesBack);

// The settings screen, opened from the splash screen: a click on "Settings",
// its key (O unless bound otherwise) or the pad's X. Keys, the pad's buttons
// and the comfort settings, chosen and changed with the keyboard, the mouse
// or the pad; every change is saved at once.
#pragma once

// A key pressed (SDL 1.2 code), from the window's key events, while the
// screen is open: it takes every key then.
void NoteSettingsKey(int key);
bool SettingsOpen();
void OpenSettings();

// One pass of the main loop on the splash screen, after the input snapshot:
// true when the screen took it (open, or opened now); false otherwise.
bool SettingsPass(unsigned nowTicks);

// Escape that left the screen is still held: it quits nothing until let go.
bool SettingsEscapeHeldOver();

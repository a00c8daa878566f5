// The window's size and mode: resizing, the fullscreen toggle and display-paced frames.
#pragma once

extern int gWindowWidth;
extern int gWindowHeight;

// The window is now width by height: the playfield is stretched over it.
void ResizeWindow(int width, int height);

// Binds and clears the window's frame buffer and sets the 1024 by 768
// playfield projection: every picture the game draws starts here.
void BeginPlayfieldFrame();

// F11, or Enter with Alt held.
bool IsFullscreenKey(int sym, int mod);
// Between the window and fullscreen at the desktop's size, and back to the
// window's previous size. The playfield follows the resize that comes with it.
void ToggleFullscreen();

// The window's size and mode: resizing, the fullscreen toggle and display-paced frames.
#pragma once

extern int gWindowWidth;
extern int gWindowHeight;

// The window is now width by height: the playfield is stretched over it, or
// kept 4:3 in the middle with black bars when gKeepShape is set.
void ResizeWindow(int width, int height);
extern bool gKeepShape;
// Where the playfield lies in the window, in window pixels from the bottom left.
struct sPlayfieldArea {
    int x = 0, y = 0, width = 0, height = 0;
};
sPlayfieldArea PlayfieldArea();
// The 4:3 area centred in a window of that size.
sPlayfieldArea KeptShapeArea(int width, int height);

// Binds and clears the window's frame buffer and sets the 1024 by 768
// playfield projection: every picture the game draws starts here.
void BeginPlayfieldFrame();

// F11, or Enter with Alt held.
bool IsFullscreenKey(int sym, int mod);
// Between the window and fullscreen at the desktop's size, and back to the
// window's previous size. The playfield follows the resize that comes with it.
void ToggleFullscreen();

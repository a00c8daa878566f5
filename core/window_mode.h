// How the game's window opens: its size and mode from "resolution.vimt", and
// the SDL video flags that follow from them.
#pragma once

#include <iosfwd>
#include <string>

// What "resolution.vimt" says. Fields keep their previous values where the
// file is missing or a value does not parse.
struct sResolution {
    bool fullscreen = false;
    int width = 1024;
    int height = 768;
};
void ReadResolution(std::istream& in, sResolution& res);
// Reads the file by name; a missing file leaves res as it is.
void ReadResolutionFile(const std::string& path, sResolution& res);

// Builds the SDL video flag word from the resolution and the video info bits.
unsigned BuildVideoFlags(bool fullscreen, bool hwAvailable, bool blitHw);

// Call before SDL_Init: the GL drawable must be the window itself so that a
// resized window keeps the whole playfield (the SDL 1.2 layer otherwise draws
// into an off-screen buffer of the first mode's size and scales that).
void DrawStraightIntoWindow();

/*
 * Reads the saved window mode from labelled text and turns a mode into SDL video flags.
 */
#include "core/window_mode.h"

#include <SDL.h>

#include <cstdlib>
#include <sstream>

#include "game/labels.h"
#include "io/file_in.h"

void ReadResolution(std::istream& in, sResolution& res) {
    std::string fullscreen;
    SkipLabel(in);
    ReadText(in, fullscreen);
    // Just these two spellings count as true, so "True" or "1" gives a window.
    res.fullscreen = fullscreen == "true" || fullscreen == "TRUE";
    SkipLabel(in);
    ReadNumber(in, res.width);
    SkipLabel(in);
    ReadNumber(in, res.height);
}

void ReadResolutionFile(const std::string& path, sResolution& res) {
    std::string text;
    // When the read fails, res keeps what the caller put in it.
    if (!ReadFileWithin(path, kTextFileLimit, text)) return;
    std::istringstream in(text);
    ReadResolution(in, res);
}

unsigned BuildVideoFlags(bool fullscreen, bool hwAvailable, bool blitHw) {
    unsigned flags = SDL_OPENGL;
    flags |= SDL_HWSURFACE | SDL_ASYNCBLIT;
    flags |= SDL_HWPALETTE;
    flags |= SDL_RESIZABLE;
    if (fullscreen) flags |= SDL_FULLSCREEN;
    if (hwAvailable) flags |= SDL_HWSURFACE;
    if (blitHw) flags |= SDL_HWACCEL;
    return flags;
}

// The 1 replaces a value already in the environment.
void DrawStraightIntoWindow() { setenv("SDL12COMPAT_OPENGL_SCALING", "0", 1); }

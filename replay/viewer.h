// The replay viewer's own controls, apart from the recorded game, which never
// sees them: Escape or the window closing ends the watching, P pauses it, the
// fullscreen and volume keys work as in play. A demo ends at anything the
// player does; a check in a window hears only the window closing.
#pragma once

enum class eViewer { kCheck, kWatch, kDemo };

struct sViewer {
    eViewer kind = eViewer::kWatch;
    bool paused = false;
    bool pauseAsked = false;  // the next frame is played, then kept as the paused picture
    bool quit = false;
};

// Takes the window's events for the viewer.
void DrainViewerEvents(sViewer& viewer);

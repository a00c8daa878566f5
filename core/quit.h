// Whether the run is to end: read by the main loop, the playback and the records.
#pragma once

#include <csignal>

// Set by closing the window, by Escape and at the end of the game.
extern bool gQuit;
// Set from a signal handler (a terminal's Ctrl+C, a session's end): the game
// ends after the frame, the way Escape ends it.
extern volatile std::sig_atomic_t gQuitRequested;

// The frame clock every layer reads. The frame driver (app/frame.cpp) owns
// and advances it; nothing below app/ writes it.
#pragma once

extern int gFrameDelta; // ms, duration of the last frame
extern int gElapsedMs;  // ms of play: from the click that starts it (the splash screen counts up from start-up)

// Program start-up, the window and the main loop.
#pragma once

#include <csignal>
#include <iosfwd>
#include <ostream>
#include <string>

#include "app/console.h"  // the debug log
#include "app/display.h"  // the window's size and ResizeWindow
#include "app/quit.h"     // gQuit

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

// Start-up up to the main loop: console lines, SDL, audio, window, world.
// A window given here takes the place of the resolution file.
void StartUp(const sResolution* window = nullptr);
// Start-up of a replay's check: the same console lines, the world set up, and
// nothing else: no SDL, no window or GL, no sound, no image decoded, and the
// player's files only read (app/playback.h).
// One pass of the main loop; false once the game should end.
bool MainLoopPass();
// Stops the audio device and shuts SDL down. Every way out of the game after
// start-up goes through here: the audio thread would otherwise still be
// calling back while the process tears its libraries down.
void ShutDown();
// On every way out once play has started: the result into the score table and
// its line, the game's replay as the last one and beside its row, the replays
// of rows that left the table removed, and the files kept (the browser's storage).
void KeepGameRecords();
// Start-up and main loop; returns the process exit status. The game is
// recorded and saved as the last replay on the way out.
int RunGame();
// Checks a replay file, then plays it back in a window: paced, shown and
// heard, or (check) drawn as fast as possible in a small window never shown,
// as the check was before it ran unseen (kept to compare with that); the exit
// status: 0 played to its end, 1 diverged, 2 refused.
int RunReplay(const std::string& path, bool check);
// The check of glowchain --replay FILE --check, unseen (CheckReplay); digests:
// their lines on standard output.
// result: where the digests (with digests) and the result line go besides;
// nullptr: the digests go to the standard output.
int RunCheck(const std::string& path, bool digests, std::ostream* result = nullptr);

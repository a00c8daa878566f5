// Program start-up, the window and the main loop. The window's mode:
// core/window_mode.h; the command line's replays: app/run_replay.h.
#pragma once

#include "core/console.h"  // the debug log
#include "core/display.h"  // the window's size and ResizeWindow
#include "core/quit.h"     // gQuit

struct sResolution;

// Start-up up to the main loop: console lines, SDL, audio, window, world.
// A window given here takes the place of the resolution file.
void StartUp(const sResolution* window = nullptr);
// One pass of the main loop; false once the game should end.
bool MainLoopPass();
// Stops the audio device and shuts SDL down. Every way out of the game after
// start-up goes through here: the audio thread would otherwise still be
// calling back while the process tears its libraries down.
void ShutDown();
// Start-up and main loop; returns the process exit status. The game is
// recorded and saved as the last replay on the way out.
int RunGame();

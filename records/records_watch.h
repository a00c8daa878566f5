// Watching a replay from the splash screen: a row of the records, a world run,
// or the demo, which plays the best game once the splash screen has been left
// alone for a while. The splash screen is set aside first and put back
// exactly afterwards, so that the next game starts as from a fresh start.
#pragma once

#include <string>

#include "replay/replay_accept.h"

// At start-up, once the world is set up: keeps the splash screen's world and
// reads the demo's wait.
void KeepSplashScreen();

// Reads a row's replay from the folder, as --replay reads a file, to be
// watched next. path: the file's, for the refusal's line; empty when the name
// has no file there (nothing to say then).
sRefusal ReadRowReplay(const std::string& name, std::string& path);
// Keeps a replay from elsewhere (a world run) to be watched next.
void SetWatchedReplay(const sReplay& replay);

enum class eWatching { kNone, kOver, kGoing };
// Watches the replay kept: whole, here, where the platform plays it in one
// pass (kOver: the splash screen is back), else a step in each pass from now
// on (kGoing; WatchingPass).
eWatching StartWatching(bool demo);
// While a replay is watched a step a pass: kGoing; kOver once it ended (the
// splash screen is back); kNone when nothing is watched.
eWatching WatchingPass();
bool Watching();

// The demo's wait in ms: a minute, or the whole seconds of GLOWCHAIN_DEMO_SECONDS
// (1 to 3600; anything else is ignored) when set.
unsigned DemoWaitMs(const char* seconds);
// The idle timer: anything the player did (touched) starts the wait again;
// true once the splash screen was left alone for the demo's wait and the demo
// is turned on.
bool DemoDue(bool touched, unsigned nowTicks);
// The wait starts afresh at the next DemoDue.
void RestartDemoWait();
// The best game (the last one without a table) as the demo, else the bot's
// game installed with the data; kNone, quietly, when there is nothing to show.
eWatching RunDemo();

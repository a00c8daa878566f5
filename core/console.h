// The console: the debug log and the lines every start of the game prints.
#pragma once

#include "io/debug_log.h"

// While quiet (a demo plays), what the game prints on standard output goes
// nowhere. The game's lines are written straight to std::cout from many
// modules, so the stream itself is quietened rather than each of them asked.
void SetConsoleQuiet(bool quiet);
bool ConsoleQuiet();

// The three start-up lines, printed by a played game and by a check alike.
void PrintStartLines();

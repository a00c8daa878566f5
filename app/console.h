// The console: the debug log and the lines every start of the game prints.
#pragma once

#include "io/debug_log.h"

// The three start-up lines, printed by a played game and by a check alike.
void PrintStartLines();

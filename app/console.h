// The console: the debug log and the lines every start of the game prints.
#pragma once

#include <ostream>
#include <string>

// Diagnostic lines go to standard output.
struct cDebugLog {
    std::ostream& Print(const std::string& text);
};
extern cDebugLog gDebugLog;

// The three start-up lines, printed by a played game and by a check alike.
void PrintStartLines();

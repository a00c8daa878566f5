// The debug log: diagnostic lines on standard output.
#pragma once

#include <ostream>
#include <string>

struct cDebugLog {
    std::ostream& Print(const std::string& text);
};
extern cDebugLog gDebugLog;

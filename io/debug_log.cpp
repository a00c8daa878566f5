/*
 * Writes text to standard output and returns the stream for chaining.
 */
#include "io/debug_log.h"

#include <iostream>

cDebugLog gDebugLog;

std::ostream& cDebugLog::Print(const std::string& text) {
    std::cout << text;
    return std::cout;
}

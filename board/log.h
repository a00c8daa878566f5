// The board's log lines: key=value fields on standard error, for the journal.
// Never a name or a key in a line: only ids, verdicts, figures and addresses.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

using tLogField = std::pair<const char*, std::string>;

// "glowchain-board: event=EVENT k=v ...": a value with a space, a quote, '=' or
// a control character is quoted, with " and \ escaped and controls as \xNN.
std::string LogLine(const std::string& event, std::initializer_list<tLogField> fields);
void LogEvent(const std::string& event, std::initializer_list<tLogField> fields = {});
// Seconds as a field: three decimals.
std::string LogSeconds(double seconds);

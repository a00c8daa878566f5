// Text from outside on its way to a terminal, a log or the screen.
#pragma once

#include <cstddef>
#include <string>

// The printable ASCII characters of text (space to '~'), at most most of
// them. Every other byte is left out, or shown as '?' with markOthers.
std::string PrintableAscii(const std::string& text, std::size_t most, bool markOthers = false);

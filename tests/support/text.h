// Small helpers for reading what a program printed.
#pragma once

#include <string>

// How many times what stands in text (the game's output, say).
inline int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

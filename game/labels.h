// The label-and-value text convention of the game's small data files:
// "label:value" entries read strictly in order. Labels are skipped unread;
// a failed read leaves the target untouched and stops the rest of the file.
#pragma once

#include <istream>
#include <limits>
#include <string>

// Skips everything up to and including the next ':'.
inline void SkipLabel(std::istream& in) {
    in.ignore(std::numeric_limits<std::streamsize>::max(), ':');
}

// Reads the text up to the next ':' (consumed). White space belongs to the value.
inline void ReadText(std::istream& in, std::string& out) { std::getline(in, out, ':'); }

// Reads a number as the stream does; the target only changes on success.
template <typename T>
inline void ReadNumber(std::istream& in, T& out) {
    T value{};
    if (in >> value) out = value;
}

// The common "label, then number" and "label, then text" entries.
template <typename T>
inline void ReadEntry(std::istream& in, T& out) {
    SkipLabel(in);
    ReadNumber(in, out);
}

inline void ReadEntry(std::istream& in, std::string& out) {
    SkipLabel(in);
    ReadText(in, out);
}

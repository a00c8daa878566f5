// What a world board takes, one rule for the game that sends and the board
// that receives: a replay of at most 1 MiB, a name of 1 to 24 letters, digits,
// single spaces between them, '-', '_' or '.', and a key of 32 to 128 hex digits.
#pragma once

#include <cstddef>
#include <string>

constexpr std::size_t kBoardReplayLimit = 1u << 20;
constexpr std::size_t kBoardNameMax = 24;
constexpr std::size_t kBoardKeyMin = 32;
constexpr std::size_t kBoardKeyMax = 128;

// A space may stand only between two other characters, alone: a name looks
// on a page as it is.
inline bool ValidBoardName(const std::string& name) {
    if (name.empty() || name.size() > kBoardNameMax) return false;
    if (name.front() == ' ' || name.back() == ' ' || name.find("  ") != std::string::npos) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                        c == '-' || c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// What a name looks like: two names of one skeleton are one name on a board.
// Lower case; 0 as o; 1, i and l as one letter; a run of space, '-', '_' and
// '.' as one space.
inline std::string BoardNameSkeleton(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == ' ' || c == '-' || c == '_' || c == '.') {
            if (out.empty() || out.back() != ' ') out.push_back(' ');
            continue;
        }
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == '0') c = 'o';
        if (c == '1' || c == 'i') c = 'l';
        out.push_back(c);
    }
    return out;
}

// The names one key may hold on a board.
constexpr int kBoardNamesPerKey = 3;

inline bool ValidBoardKey(const std::string& key) {
    if (key.size() < kBoardKeyMin || key.size() > kBoardKeyMax) return false;
    for (char c : key) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

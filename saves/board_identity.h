// What a world board takes, one rule for the game that sends and the board
// that receives: a replay of at most 1 MiB, a name of 1 to 24 letters, digits,
// spaces, '-', '_' or '.', and a key of 32 to 128 hex digits.
#pragma once

#include <cstddef>
#include <string>

constexpr std::size_t kBoardReplayLimit = 1u << 20;
constexpr std::size_t kBoardNameMax = 24;
constexpr std::size_t kBoardKeyMin = 32;
constexpr std::size_t kBoardKeyMax = 128;

inline bool ValidBoardName(const std::string& name) {
    if (name.empty() || name.size() > kBoardNameMax) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                        c == '-' || c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

inline bool ValidBoardKey(const std::string& key) {
    if (key.size() < kBoardKeyMin || key.size() > kBoardKeyMax) return false;
    for (char c : key) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

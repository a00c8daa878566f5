// What a world board takes, one rule for the game that sends and the board
// that receives: a replay of at most 1 MiB, a name by the name rule
// (names/name_rule.h), and a key of 32 to 128 hex digits.
#pragma once

#include <cstddef>
#include <string>

#include "names/name_rule.h"

constexpr std::size_t kBoardReplayLimit = 1u << 20;
constexpr std::size_t kBoardKeyMin = 32;
constexpr std::size_t kBoardKeyMax = 128;

// The names one key may hold on a board.
constexpr int kBoardNamesPerKey = 3;

inline bool ValidBoardKey(const std::string& key) {
    if (key.size() < kBoardKeyMin || key.size() > kBoardKeyMax) return false;
    for (char c : key) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

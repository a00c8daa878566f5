// What the board takes from a request: names as held, counts, addresses, each checked before use.
#pragma once

#include <string>

#include "saves/board_identity.h"  // names, keys and the replay's size, as the game sends them

constexpr int kBoardPageLimit = 100;

// A whole decimal count from a query string, 0 to max; false for anything else.
bool ParseCount(const std::string& text, long max, long& value);
// HOST:PORT (HOST may be [v6]); false when either part is missing or the port is not 1 to 65535.
bool ParseListen(const std::string& text, std::string& host, int& port);

// What the board takes from a request and from a check, each checked before use.
#pragma once

#include <cstdint>
#include <string>

#include "saves/board_identity.h"  // names, keys and the replay's size, as the game sends them

constexpr std::size_t kRunIdLength = 16;
constexpr int kBoardPageLimit = 100;

// A run id as the board hands them out: 16 lowercase hex digits.
bool IsValidRunId(const std::string& id);
// The form a name is held under: one holder for "Ann" and "ann".
std::string NameKey(const std::string& name);
// A whole decimal count from a query string, 0 to max; false for anything else.
bool ParseCount(const std::string& text, long max, long& value);
// HOST:PORT (HOST may be [v6]); false when either part is missing or the port is not 1 to 65535.
bool ParseListen(const std::string& text, std::string& host, int& port);

// SHA-256 as 64 lowercase hex digits.
std::string Sha256Hex(const std::string& bytes);
std::string RandomRunId();

// The text with &, <, >, " and ' escaped for HTML.
std::string HtmlEscape(const std::string& text);
// "2026-12-14T20:46:41Z"
std::string UtcDate(std::int64_t unixSeconds);

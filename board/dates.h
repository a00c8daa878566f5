// Dates as the board writes them: in its API, its pages, its log and the admin commands.
#pragma once

#include <cstdint>
#include <string>

// "2026-12-14T20:46:41Z"
std::string UtcDate(std::int64_t unixSeconds);

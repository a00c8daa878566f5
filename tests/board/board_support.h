// Helpers of the board's tests and benchmark.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// A loopback port free at the moment of asking; 0 when none could be had. The
// socket is closed again at once: one left listening would share the board's
// connections and never answer them.
int FreePort();
// The same game ended by Escape on frame last: a replay the game would have
// recorded had the player quit there. "" when bytes is not a replay.
std::string EndedAt(const std::string& bytes, std::uint32_t last);
// Waits until a board on the port answers, or running() says it ended; false then.
bool WaitForBoard(int port, const std::function<bool()>& running);

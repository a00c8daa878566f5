// A digest of everything that decides how play goes on: the world's records,
// the random sequence's state and the game clock. Two runs with equal digests
// at every check are the same game.
#pragma once

#include <cstdint>

std::uint64_t WorldDigest();

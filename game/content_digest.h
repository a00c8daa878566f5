// A digest of the level list and every definition file of its levels: a replay
// plays the same only over the same files.
#pragma once

#include <cstdint>

std::uint64_t ContentDigest();

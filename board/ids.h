// The board's ids and digests: run ids it hands out, and SHA-256 as it keeps
// keys and replays by.
#pragma once

#include <cstddef>
#include <string>

constexpr std::size_t kRunIdLength = 16;

// A run id as the board hands them out: 16 lowercase hex digits.
bool IsValidRunId(const std::string& id);
// A fresh one, from the kernel's random numbers.
std::string RandomRunId();
// SHA-256 as 64 lowercase hex digits.
std::string Sha256Hex(const std::string& bytes);

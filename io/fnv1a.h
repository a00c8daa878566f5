// 64-bit FNV-1a: the world's digest, the content digest and a replay file's own
// check all hash with it, so that they can never drift apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::uint64_t kFnv1aStart = 14695981039346656037ull;
constexpr std::uint64_t kFnv1aPrime = 1099511628211ull;

inline std::uint64_t Fnv1aByte(std::uint64_t h, std::uint8_t byte) { return (h ^ byte) * kFnv1aPrime; }

inline std::uint64_t Fnv1a(const char* bytes, std::size_t size, std::uint64_t seed = kFnv1aStart) {
    std::uint64_t h = seed;
    for (std::size_t i = 0; i < size; ++i) h = Fnv1aByte(h, static_cast<std::uint8_t>(bytes[i]));
    return h;
}

inline std::uint64_t Fnv1a(const std::string& bytes, std::uint64_t seed = kFnv1aStart) {
    return Fnv1a(bytes.data(), bytes.size(), seed);
}

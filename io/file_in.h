// The one way the game opens a file it reads. Every data file and every file
// of the player's may be anything: a folder, a FIFO, a link to a device, a
// sparse file of gigabytes. Only a regular file within the size its kind
// allows gets through; everything else fails like a missing file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// How large a file of each kind may be. A larger one fails like a missing one.

// The resolution file, the level list, the definition files and cube-map
// descriptions: a few lines of text (the largest shipped is under 1 KB). A level
// list of a thousand levels still fits many times over.
constexpr std::size_t kTextFileLimit = 256 * 1024;

// A sound, music included: the shipped layers are about 0.6 MB; this holds over
// twenty minutes of stereo Vorbis at 192 kbit/s.
constexpr std::size_t kSoundFileLimit = 32 * 1024 * 1024;

// An image whose sides may reach maxSide (GL_MAX_TEXTURE_SIZE): the texture it
// becomes at 4 bytes a pixel, stored without compression, with a full mip chain
// (a third more), and 1 MB for headers and extra chunks. Files of 16-bit or
// float pixels near the largest sides would not fit: the texture keeps 8 bits a
// channel anyway.
constexpr std::size_t ImageFileLimit(int maxSide) {
    const std::uint64_t side = maxSide > 0 ? static_cast<std::uint64_t>(maxSide) : 1;
    const std::uint64_t bytes = side * side * 4 * 4 / 3 + (1u << 20);
    return bytes < SIZE_MAX ? static_cast<std::size_t>(bytes) : SIZE_MAX;
}

// Why a file was not read, for the few callers that say more than "missing".
enum class FileInResult { kOk, kMissing, kNotRegular, kTooLarge, kReadError };

// Reads the whole file into bytes. Never blocks in open (FIFOs), never throws,
// never reads more than limit bytes. On failure bytes is empty.
FileInResult ReadFileIn(const std::string& path, std::size_t limit, std::string& bytes);
inline bool ReadFileWithin(const std::string& path, std::size_t limit, std::string& bytes) {
    return ReadFileIn(path, limit, bytes) == FileInResult::kOk;
}

// Opens a regular file of at most limit bytes as a stdio stream, for readers
// that decode as they go (streamed music). Null on any failure.
std::FILE* OpenFileIn(const char* path, std::size_t limit, FileInResult* why = nullptr);

// The one way the game opens a file it reads. Every data file and every file
// of the player's may be anything: a folder, a FIFO, a link to a device, a
// sparse file of gigabytes. Only a regular file within the size its kind
// allows gets through; everything else fails like a missing file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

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

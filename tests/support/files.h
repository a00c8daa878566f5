// Temporary folders and files for tests that read data relative to the working folder.
#pragma once

#include <string>

// A fresh folder under one temporary root that is removed when the process exits.
std::string TempDir();
// Makes the process work in dir.
void EnterDir(const std::string& dir);
// Writes text to dir/name, creating parent folders.
void WriteFile(const std::string& path, const std::string& text);
// The whole file's bytes; "" when it cannot be read.
std::string ReadWholeFile(const std::string& path);

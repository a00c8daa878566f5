// Temporary folders and files for tests that read data relative to the working folder.
#pragma once

#include <string>
#include <vector>

// A fresh folder under one temporary root that is removed when the process exits.
std::string TempDir();
// Makes the process work in dir.
void EnterDir(const std::string& dir);
// Writes text to dir/name, creating parent folders.
void WriteFile(const std::string& path, const std::string& text);
// The whole file's bytes; "" when it cannot be read.
std::string ReadWholeFile(const std::string& path);
// The names in a folder, sorted; none when it cannot be read.
std::vector<std::string> FolderNames(const std::string& folder);

// The texts of a level's seven definition files.
struct LevelFiles {
    std::string player, aim, enemy, enemyShot, spawn, attachedDot, playerShot;
};
// Writes them under their names into folder, which ends in '/'.
void WriteLevel(const std::string& folder, const LevelFiles& level);

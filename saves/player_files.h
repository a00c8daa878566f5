// Where the player's own files live and how they are written. These are the
// only files the game writes, and they must never be lost: a write goes to a
// new file beside the old one, is flushed, renamed over it, and the folder
// flushed, so a crash at any moment leaves either the old or the new content.
#pragma once

#include <string>

enum class PlayerFolder { kData, kConfig };

// The game's folder under $XDG_DATA_HOME or $XDG_CONFIG_HOME (relative values
// are ignored, as the XDG rules say), else under ~/.local/share or ~/.config
// from $HOME. False when there is no usable home; nothing is created here.
bool PlayerFolderPath(PlayerFolder which, std::string& folder);

// Makes the folder and its missing parents (mode 0700 for new ones).
bool MakeFolders(const std::string& folder);

// Replaces path with bytes as described above. The folder must exist. On
// failure the old file is untouched and no temporary file is left behind.
bool WriteFileSafely(const std::string& path, const std::string& bytes);

// An exclusive lock held for a read-merge-write of one file, so that two games
// ending at once both land in it. Taken on "<path>.lock"; released by the
// destructor. Locked() is false when the lock file could not be opened.
class cFileLock {
public:
    explicit cFileLock(const std::string& path);
    ~cFileLock();
    cFileLock(const cFileLock&) = delete;
    cFileLock& operator=(const cFileLock&) = delete;
    bool Locked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Where the player's own files live and how they are written. These are the
// only files the game writes, and they must never be lost: a write goes to a
// new file beside the old one, is flushed, renamed over it, and the folder
// flushed, so a crash at any moment leaves either the old or the new content.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

enum class PlayerFolder { kData, kConfig };

// The game's folder under $XDG_DATA_HOME or $XDG_CONFIG_HOME (relative values
// are ignored, as the XDG rules say), else under ~/.local/share or ~/.config
// from $HOME. False when there is no usable home; nothing is created here.
bool PlayerFolderPath(PlayerFolder which, std::string& folder);

// Makes the folder and its missing parents (mode 0700 for new ones).
bool MakeFolders(const std::string& folder);

// Replaces path with bytes as described above. The folder must exist. On
// failure the old file is untouched and no temporary file is left behind.
// False also when the folder could not be flushed: the new content is then in
// place but not known to last.
bool WriteFileSafely(const std::string& path, const std::string& bytes);

// Removes what writers of path killed mid-write left beside it ("<path>.new-*").
// Only under the file's lock, where no other writer of it can be at work.
void RemoveStaleTemporaries(const std::string& path);
// The same for every file of a folder whose writers all hold one lock.
void RemoveStaleTemporariesIn(const std::string& folder);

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

// ---- Reading them back ---------------------------------------------------------
// Each file begins with a line naming its kind and format version:
// "glowchain scores 1". A file of a later version is left alone and never
// written; a damaged or unreadable one is moved aside before a new one begins.

enum class PlayerFileRead { kOk, kNewer, kDamaged };

// Splits bytes into lines (each must end with '\n'; a '\r' before it is
// dropped) and checks the first: kOk with the other lines, kNewer, or kDamaged
// for a missing or wrong first line or a cut last line.
PlayerFileRead SplitPlayerFile(const std::string& bytes, const char* kind, int version,
                               std::vector<std::string>& lines);

// What became of a player's file on reading: usable means it may be written
// (missing, read, or the damaged one moved aside). Lines go to log, each
// beginning with kind.
struct sPlayerFileLoad {
    bool usable = false;
    bool found = false;  // a file of ours was read whole
};
// limit is the largest file taken; parse reads the bytes (kOk fills its result).
sPlayerFileLoad LoadPlayerFile(const std::string& path, std::size_t limit, const char* kind,
                               const std::function<PlayerFileRead(const std::string&)>& parse,
                               std::ostream& log);

// Moves a file we could not read out of the way, to "<path>.damaged-<UTC time>"
// (a free name); the new path, or "" when it could not be moved.
std::string MoveAside(const std::string& path);

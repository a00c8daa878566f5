/*
 * Keeps each replay as a file in one folder of the player's data, and lets a name into a path only
 * after checking its characters. Writing and removing replays happen under the folder's lock,
 * while a path for reading is worked out without making or locking anything.
 */
#include "saves/replay_folder.h"

#include <unistd.h>

#include <iostream>

#include "saves/player_files.h"

namespace {

const char kReplayFolderName[] = "/replays";

// Sweeps only when the lock is held, since otherwise another game could still be writing the file
// being swept. Leaving the scope releases it.
struct sReplayFolderLock {
    explicit sReplayFolderLock(const std::string& folder) : lock(folder) {
        if (lock.Locked()) RemoveStaleTemporariesIn(folder);
    }
    cFileLock lock;
};

}  // namespace

bool ReplayFolder(std::string& folder) {
    static bool told = false;
    std::string data;
    if (PlayerFolderPath(PlayerFolder::kData, data)) {
        folder = data + kReplayFolderName;
        if (MakeFolders(folder)) return true;
        if (!told) std::cerr << "replays: cannot make " << folder << "; the game is not saved" << std::endl;
    }
    // Without a home, the start-up line about the player's files has said so.
    told = true;
    return false;
}

bool IsReplayName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

bool ReplayFilePath(const std::string& name, std::string& path) {
    std::string data;
    if (!IsReplayName(name) || !PlayerFolderPath(PlayerFolder::kData, data)) return false;
    path = data + kReplayFolderName + "/" + name;
    return true;
}

bool WriteReplayIn(const std::string& folder, const std::string& name, const std::string& bytes) {
    if (!IsReplayName(name)) return false;
    sReplayFolderLock lock(folder);
    return !bytes.empty() && WriteFileSafely(folder + "/" + name, bytes);
}

void RemoveReplaysOfRows(const std::vector<std::string>& rowIds) {
    std::string folder;
    if (!ReplayFolder(folder)) return;
    sReplayFolderLock lock(folder);
    for (const std::string& id : rowIds) {
        // The name check keeps an id from leading out of the folder. A row without a replay is no
        // error: unlink's result is not looked at.
        if (IsReplayName(id)) ::unlink((folder + "/" + id).c_str());
    }
}

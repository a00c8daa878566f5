/*
 * Reads, replaces and locks the small files in the player's folders so that a crash or a second
 * running game does not leave half a file. WriteFileSafely fills a temporary and renames it over
 * the target; the RemoveStaleTemporaries functions clear away those left by a killed writer.
 * LoadPlayerFile reads a file, hands its bytes to the caller's parser, which can use
 * SplitPlayerFile for the heading, and moves a damaged one out of the way. Callers should hold a
 * cFileLock around the sweeps and around a load followed by a write.
 */
#include "saves/player_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <ostream>
#include <string>

#include "io/file_in.h"
#include "io/file_out.h"

namespace {

bool Absolute(const char* value) { return value && value[0] == '/'; }

// "a.txt" gives "." and "/a.txt" gives "/", so that the result can always be opened as a folder.
std::string FolderOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A rename is certain to outlast a power cut only once the folder holding the name is synced as
// well.
bool SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot sync a folder
    ::close(fd);
    return ok;
}

}  // namespace

bool PlayerFolderPath(PlayerFolder which, std::string& folder) {
    const char* xdg = std::getenv(which == PlayerFolder::kData ? "XDG_DATA_HOME" : "XDG_CONFIG_HOME");
    // A relative value is treated as unset, since it would change with the working folder.
    if (Absolute(xdg)) {
        folder = std::string(xdg) + "/glowchain";
        return true;
    }
    const char* home = std::getenv("HOME");
    if (!Absolute(home)) return false;
    folder = std::string(home) + (which == PlayerFolder::kData ? "/.local/share" : "/.config") + "/glowchain";
    return true;
}

bool MakeFolders(const std::string& folder) {
    if (folder.empty()) return false;
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::string::size_type slash = folder.rfind('/');
    // Makes the parents first, by recursion. It ends at a folder that exists, at a slash in first
    // place or at a name without one.
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash))) return false;
    if (::mkdir(folder.c_str(), 0700) == 0) return true;
    // Another process may have made the folder between the stat and the mkdir; that counts as
    // success.
    return errno == EEXIST && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteFileSafely(const std::string& path, const std::string& bytes) {
    // A name of our own beside the target, so that two games never share one.
    std::string temp = path + ".new-" + std::to_string(::getpid());
    // O_TRUNC empties a leftover of an earlier process with the same id, and O_NOFOLLOW refuses a
    // link under that name. The mode also makes the finished file the player's only, as the rename
    // keeps it.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    // The bytes must be on disk before the rename, or a crash could leave the target's name on an
    // empty or partial file.
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // close comes first in the condition so that it runs even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // False here means that the new file is in place but its name may not outlast a crash.
    return SyncFolder(FolderOf(path));
}

namespace {

// Removes the entries of folder that are a temporary of WriteFileSafely and,
// with a name, only those of that file.
void RemoveTemporaries(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        // In "board-key.txt.new-412" mark is at 13: the rest after the mark must be digits, and
        // the 13 characters before it are compared with name.
        const char* mark = std::strstr(entry->d_name, ".new-");
        if (mark == nullptr || mark == entry->d_name || mark[5] == '\0') continue;
        if (std::strspn(mark + 5, "0123456789") != std::strlen(mark + 5)) continue;
        if (!name.empty() && name.compare(0, std::string::npos, entry->d_name, mark - entry->d_name) != 0) continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

}  // namespace

void RemoveStaleTemporaries(const std::string& path) {
    // Without a slash rfind gives npos, and adding 1 wraps it to 0, which takes the whole path as
    // the name.
    RemoveTemporaries(FolderOf(path), path.substr(path.rfind('/') + 1));
}

void RemoveStaleTemporariesIn(const std::string& folder) { RemoveTemporaries(folder, std::string()); }

// Waits until the lock is free. It is taken on a file of its own because WriteFileSafely puts a
// new file in the target's place, and a lock on the old one would no longer keep anyone out. On
// failure fd_ stays below 0, so callers must ask Locked().
cFileLock::cFileLock(const std::string& path) {
    fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
}

cFileLock::~cFileLock() {
    // Closing gives up the lock. The .lock file stays, since removing it could leave two games
    // holding locks on different files of one name.
    if (fd_ >= 0) ::close(fd_);
}

PlayerFileRead SplitPlayerFile(const std::string& bytes, const char* kind, int version,
                               std::vector<std::string>& lines) {
    lines.clear();
    std::string::size_type at = 0;
    while (at < bytes.size()) {
        std::string::size_type end = bytes.find('\n', at);
        if (end == std::string::npos) return PlayerFileRead::kDamaged;  // cut in the middle of a line
        std::string line = bytes.substr(at, end - at);
        // Line ends of an editor that writes CR LF are accepted too.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        at = end + 1;
    }
    const std::string head = std::string("glowchain ") + kind + " ";
    if (lines.empty() || lines[0].compare(0, head.size(), head) != 0) return PlayerFileRead::kDamaged;
    const std::string number = lines[0].substr(head.size());
    // At most six digits, so that atoi cannot overflow.
    if (number.empty() || number.size() > 6 || number.find_first_not_of("0123456789") != std::string::npos)
        return PlayerFileRead::kDamaged;
    const int found = std::atoi(number.c_str());
    // Only a higher version is kNewer, which callers leave alone. A lower one is kDamaged, so a
    // caller that still reads old files must ask again with that version.
    if (found > version) return PlayerFileRead::kNewer;
    if (found != version) return PlayerFileRead::kDamaged;
    lines.erase(lines.begin());
    return PlayerFileRead::kOk;
}

std::string MoveAside(const std::string& path) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    // The stamp stays "0" when the time cannot be broken down.
    char stamp[32] = "0";
    if (gmtime_r(&now, &utc)) std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    const std::string base = path + ".damaged-" + stamp;
    for (int n = 0; n < 100; ++n) {
        // A second damaged file within the same second gets "-1" after the stamp. A name counts as
        // free only when lstat says ENOENT, so that an earlier copy is not replaced by the rename.
        std::string aside = n == 0 ? base : base + "-" + std::to_string(n);
        struct stat st;
        // Callers hold the file's lock, so the name stays free until the rename.
        if (::lstat(aside.c_str(), &st) == 0 || errno != ENOENT) continue;
        if (::rename(path.c_str(), aside.c_str()) != 0) return std::string();
        SyncFolder(FolderOf(path));
        return aside;
    }
    return std::string();
}

// The result has two flags: found when parse accepted the bytes, usable when the caller may write
// to path afterwards. Usable without found means starting afresh.
sPlayerFileLoad LoadPlayerFile(const std::string& path, std::size_t limit, const char* kind,
                               const std::function<PlayerFileRead(const std::string&)>& parse,
                               std::ostream& log) {
    sPlayerFileLoad load;
    std::string bytes;
    const FileInResult read = ReadFileIn(path, limit, bytes);
    if (read == FileInResult::kMissing) {
        load.usable = true;
        return load;
    }
    if (read == FileInResult::kNotRegular) {
        log << kind << ": " << path << " is not a regular file; left alone, nothing is saved" << std::endl;
        return load;
    }
    if (read == FileInResult::kOk) {
        const PlayerFileRead parsed = parse(bytes);
        if (parsed == PlayerFileRead::kOk) {
            load.usable = load.found = true;
            return load;
        }
        if (parsed == PlayerFileRead::kNewer) {
            log << kind << ": " << path << " is from a newer version of the game; left alone, nothing is saved"
                << std::endl;
            return load;
        }
    }
    // Damaged, too large or unreadable: never written over, moved aside.
    const std::string aside = MoveAside(path);
    // The old file is still at path, so usable is left unset to keep the caller from writing over
    // it.
    if (aside.empty()) {
        log << kind << ": " << path << " is damaged or unreadable and cannot be moved aside; nothing is saved"
            << std::endl;
        return load;
    }
    log << kind << ": " << path << " was damaged or unreadable; moved to " << aside << ", starting afresh"
        << std::endl;
    load.usable = true;
    return load;
}

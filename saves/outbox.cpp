/*
 * Keeps finished runs as files in a queue folder until a board has taken or refused them, and
 * makes the key they are sent with. QueueRun checks and writes an entry, WaitingRuns lists the ids
 * and ReadWaitingRun parses one; RemoveWaitingRun or RefuseWaitingRun then takes it out of the
 * queue. A run's file is named by its id, so ValidRunId also decides which folder entries are
 * runs. The folder itself is the queue, with no copy in memory, and file locks keep its writers
 * apart from the sweep of temporaries.
 */
#include "saves/outbox.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>

#include "io/file_in.h"
#include "io/hex.h"

namespace {

// The header of a run entry is two short lines; the rest is the replay.
constexpr std::size_t kRunEntryLimit = kBoardReplayLimit + 256;
constexpr std::size_t kKeyFileLimit = 1024;
constexpr std::size_t kKeyBytes = 32;

std::string OutboxFolder(const std::string& data) { return data + "/" + kOutboxFolderName; }
std::string RefusedFolder(const std::string& data) { return OutboxFolder(data) + "/refused"; }

// Moves at past the newline only when there is one, so that after the last header line it points
// at the replay's first byte. Text without a closing newline is no line.
bool TakeLine(const std::string& bytes, std::size_t& at, std::string& line) {
    const std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) return false;
    line = bytes.substr(at, end - at);
    at = end + 1;
    return true;
}

// getrandom may be interrupted or give fewer bytes than asked for, so this goes on until out is
// full. On false, out may be partly filled and must not be used.
bool FillRandom(unsigned char* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::getrandom(out + done, size - done, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

PlayerFileRead ParseKeyFile(const std::string& bytes, std::string& key) {
    std::vector<std::string> lines;
    const PlayerFileRead read = SplitPlayerFile(bytes, "key", kKeyFileVersion, lines);
    if (read != PlayerFileRead::kOk) return read;
    // SplitPlayerFile has taken the heading off, so the key must be the one line left.
    if (lines.size() != 1 || !ValidBoardKey(lines[0])) return PlayerFileRead::kDamaged;
    key = lines[0];
    return PlayerFileRead::kOk;
}

}  // namespace

bool ValidBoardUrl(const std::string& url) {
    if (url.size() > kBoardUrlMax) return false;
    std::size_t hostAt = 0;
    if (url.compare(0, 7, "http://") == 0) {
        hostAt = 7;
    } else if (url.compare(0, 8, "https://") == 0) {
        hostAt = 8;
    } else {
        return false;
    }
    const std::size_t hostEnd = std::min(url.find('/', hostAt), url.size());
    if (hostEnd == hostAt) return false;
    for (std::size_t i = 0; i < url.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (c <= 0x20 || c >= 0x7f || c == '#' || c == '?' || c == '\\') return false;
        // Before the path an @ would set off a user part and make what follows it the real host;
        // within the path it is an ordinary character.
        if (c == '@' && i < hostEnd) return false;
    }
    return true;
}

// With no slash or dot allowed, an id cannot lead out of the folder it is joined to. The same rule
// makes the listings pass over "refused", ".reason" files and the temporaries of WriteFileSafely.
bool ValidRunId(const std::string& id) {
    return !id.empty() && id.size() <= 64 && id[0] != '-' &&
           id.find_first_not_of("0123456789-") == std::string::npos;
}

namespace {
bool ValidStartToken(const std::string& token) {
    return token.size() == 32 && token.find_first_not_of("0123456789abcdef") == std::string::npos;
}
}  // namespace

std::string FormatRunEntry(const std::string& name, const std::string& replay, const std::string& startToken) {
    // Without a start the entry stays as the first version wrote it, for an older game.
    if (startToken.empty()) return "glowchain run 1\nname " + name + "\n" + replay;
    return "glowchain run 2\nname " + name + "\nstart " + startToken + "\n" + replay;
}

PlayerFileRead ParseRunEntry(const std::string& bytes, std::string& name, std::string& replay,
                             std::string& startToken) {
    std::size_t at = 0;
    std::string head, nameLine, startLine;
    if (!TakeLine(bytes, at, head)) return PlayerFileRead::kDamaged;
    std::vector<std::string> lines;
    // Only the heading goes to SplitPlayerFile, as the replay after it may hold any bytes and need
    // not end in a newline.
    PlayerFileRead read = SplitPlayerFile(head + "\n", "run", kRunEntryVersion, lines);
    const bool withStart = read == PlayerFileRead::kOk;
    // An older version comes back as kDamaged, hence the second try. "glowchain run 1" fails
    // against 2, passes against 1 and leaves withStart false; "glowchain run 3" is kNewer at once
    // and skips this.
    if (read == PlayerFileRead::kDamaged) read = SplitPlayerFile(head + "\n", "run", 1, lines);
    if (read != PlayerFileRead::kOk) return read;
    if (!TakeLine(bytes, at, nameLine) || nameLine.compare(0, 5, "name ") != 0) return PlayerFileRead::kDamaged;
    std::string token;
    if (withStart) {
        if (!TakeLine(bytes, at, startLine) || startLine.compare(0, 6, "start ") != 0) return PlayerFileRead::kDamaged;
        token = startLine.substr(6);
        if (!ValidStartToken(token)) return PlayerFileRead::kDamaged;
    }
    const std::string found = nameLine.substr(5);
    const std::size_t size = bytes.size() - at;
    if (!ValidBoardName(found) || size == 0 || size > kBoardReplayLimit) return PlayerFileRead::kDamaged;
    // Set only after the last check, so that the caller's strings are untouched unless the result
    // is kOk.
    name = found;
    replay = bytes.substr(at);
    startToken = token;
    return PlayerFileRead::kOk;
}

PlayerFileRead ParseRunEntry(const std::string& bytes, std::string& name, std::string& replay) {
    std::string token;
    return ParseRunEntry(bytes, name, replay, token);
}

bool QueueRun(const std::string& data, const std::string& id, const std::string& name, const std::string& replay,
              std::ostream& log, const std::string& startToken) {
    const std::string folder = OutboxFolder(data);
    if (!ValidRunId(id) || !ValidBoardName(name) || replay.empty()) return false;
    if (!startToken.empty() && !ValidStartToken(startToken)) return false;
    if (replay.size() > kBoardReplayLimit) {
        log << "board: the game's replay is over " << kBoardReplayLimit << " bytes, more than a board takes; not sent"
            << std::endl;
        return false;
    }
    bool ok = MakeFolders(folder);
    if (ok) {
        // Writers hold the queue's lock, so that the sweep of half-written files never meets one at work.
        cFileLock lock(folder);
        // The lock file is outbox.lock beside the folder, not in it. Without the lock nothing is
        // written.
        ok = lock.Locked() && WriteFileSafely(folder + "/" + id, FormatRunEntry(name, replay, startToken));
    }
    if (!ok) log << "board: cannot write " << folder << "/" << id << "; the game is not sent" << std::endl;
    return ok;
}

std::vector<std::string> WaitingRuns(const std::string& data) {
    const std::string folder = OutboxFolder(data);
    std::vector<std::string> ids;
    {
        // Held for the sweep only and let go before the listing. When the lock cannot be had the
        // sweep is skipped, since it could delete a file that a writer is about to rename, but the
        // runs are still listed.
        cFileLock lock(folder);
        if (lock.Locked()) RemoveStaleTemporariesIn(folder);
    }
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return ids;
    while (const dirent* entry = ::readdir(dir)) {
        if (ValidRunId(entry->d_name)) ids.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    // Ids begin with the game's start time, so this sends the oldest first.
    std::sort(ids.begin(), ids.end());
    return ids;
}

PlayerFileRead ReadWaitingRun(const std::string& data, const std::string& id, std::string& name,
                              std::string& replay, std::string& startToken) {
    std::string bytes;
    // A run that is gone by now, say sent by another game, also ends up here as kDamaged.
    if (ReadFileIn(OutboxFolder(data) + "/" + id, kRunEntryLimit, bytes) != FileInResult::kOk)
        return PlayerFileRead::kDamaged;
    return ParseRunEntry(bytes, name, replay, startToken);
}

PlayerFileRead ReadWaitingRun(const std::string& data, const std::string& id, std::string& name,
                              std::string& replay) {
    std::string token;
    return ReadWaitingRun(data, id, name, replay, token);
}

void RemoveWaitingRun(const std::string& data, const std::string& id) {
    if (ValidRunId(id)) ::unlink((OutboxFolder(data) + "/" + id).c_str());
}

void RefuseWaitingRun(const std::string& data, const std::string& id, const std::string& reason) {
    if (!ValidRunId(id)) return;
    const std::string refused = RefusedFolder(data);
    if (MakeFolders(refused)) {
        // The reason is written before the run moves, so that a run seen in refused normally has
        // it already. A failed write does not stop the move; NewestRefusal then passes over that
        // run.
        WriteFileSafely(refused + "/" + id + ".reason", reason + "\n");
        if (::rename((OutboxFolder(data) + "/" + id).c_str(), (refused + "/" + id).c_str()) == 0) return;
    }
    // Kept out of the queue either way: a run tried again for ever helps no one.
    RemoveWaitingRun(data, id);
}

bool NewestRefusal(const std::string& data, std::string& name, std::string& reason) {
    const std::string folder = RefusedFolder(data);
    std::vector<std::string> ids;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (ValidRunId(entry->d_name)) ids.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    // Ids begin with the game's start time; of one second, the longer count is later.
    std::sort(ids.begin(), ids.end(), [](const std::string& a, const std::string& b) {
        // "100-2" comes before "100-10" because it is shorter; plain text order would put them the
        // other way round.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    // From the newest back: an entry that cannot be read or fails a check gives way to the next
    // older one.
    for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
        // Only the head of the run: its name, not its replay.
        std::FILE* in = OpenFileIn((folder + "/" + *id).c_str(), kRunEntryLimit);
        if (in == nullptr) continue;
        // The heading and the name line must both end within these bytes, or TakeLine fails and
        // the run is passed over.
        char head[160];
        const std::size_t got = std::fread(head, 1, sizeof head, in);
        std::fclose(in);
        const std::string bytes(head, got);
        std::size_t at = 0;
        std::string first, line, why;
        // The version number is not looked at, since the name is the second line in versions 1 and
        // 2 alike.
        if (!TakeLine(bytes, at, first) || first.rfind("glowchain run ", 0) != 0 || !TakeLine(bytes, at, line) ||
            line.rfind("name ", 0) != 0 || !ValidBoardName(line.substr(5)))
            continue;
        // Takes just the form RefuseWaitingRun writes: one line that is not empty, closed by a
        // newline.
        if (!ReadFileWithin(folder + "/" + *id + ".reason", 1024, why) || why.empty() || why.back() != '\n') continue;
        why.pop_back();
        if (why.empty() || why.find('\n') != std::string::npos) continue;
        if (std::any_of(why.begin(), why.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
            continue;
        name = line.substr(5);
        reason = why;
        return true;
    }
    return false;
}

// The lock is held from the look for a key to the writing of a new one. Of two games started
// together, the second waits and then loads the first one's key instead of making another over it.
bool LoadOrMakeBoardKey(const std::string& data, std::string& key, std::ostream& log) {
    const std::string path = data + "/" + kKeyFileName;
    auto fail = [&](const char* why) {
        log << "board: " << why << "; nothing is sent" << std::endl;
        return false;
    };
    if (!MakeFolders(data)) return fail("cannot make the player's data folder");
    cFileLock lock(path);
    if (!lock.Locked()) return fail("cannot lock the player's key");
    RemoveStaleTemporaries(path);
    std::string found;
    const sPlayerFileLoad load = LoadPlayerFile(
        path, kKeyFileLimit, "board", [&](const std::string& bytes) { return ParseKeyFile(bytes, found); }, log);
    if (load.found) {
        key = found;
        // Readable by the player only, whatever made it otherwise.
        ::chmod(path.c_str(), 0600);
        return true;
    }
    // Not usable means that a file is there which must not be written over, such as a newer
    // version's. A missing file, or a damaged one moved aside, goes on to a new key.
    if (!load.usable) return false;  // LoadPlayerFile said why
    unsigned char raw[kKeyBytes];
    if (!FillRandom(raw, sizeof raw)) return fail("the system's random source failed");
    const std::string made = Hex(raw, sizeof raw);
    if (!WriteFileSafely(path, "glowchain key " + std::to_string(kKeyFileVersion) + "\n" + made + "\n"))
        return fail("cannot write the player's key");
    // Handed out only once WriteFileSafely has succeeded, so that no run is sent under a key the
    // next start would not find.
    key = made;
    return true;
}

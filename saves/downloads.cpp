/*
 * Picks the folder a replay is exported to and a name in it that is not taken. DownloadFolder
 * works down a list: the folder DownloadFolderFrom finds in user-dirs.dirs, then Downloads under
 * the home folder, then the home folder itself; the first two count only when they exist.
 * FreeExportPath then tries numbered names without creating anything.
 */
#include "saves/downloads.h"

#include <sys/stat.h>

#include <cstdlib>
#include <sstream>

#include "io/file_in.h"

namespace {

bool IsFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// lstat, so that a link counts as taken even when it points nowhere.
bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string DownloadFolderFrom(const std::string& home, const std::string& userDirs) {
    std::istringstream lines(userDirs);
    std::string line, found;
    while (std::getline(lines, line)) {
        static const char kKey[] = "XDG_DOWNLOAD_DIR=\"";
        if (line.compare(0, sizeof kKey - 1, kKey) != 0) continue;
        const std::size_t start = sizeof kKey - 1, end = line.find('"', start);
        // The closing quote must end the line; anything after it, even a space, drops the line.
        if (end == std::string::npos || end + 1 != line.size()) continue;
        std::string value = line.substr(start, end - start);
        // Only the two forms the file may hold; no other expansion, no escapes.
        if (value.find('\\') != std::string::npos) continue;
        // The look at the sixth character keeps $HOMEWARD from being read as $HOME followed by
        // WARD.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
            if (home.empty()) continue;
            value = home + value.substr(5);
        } else if (value.empty() || value[0] != '/') {
            continue;
        }
        // The loop goes on, so the last usable line wins.
        found = value;
    }
    return found;
}

bool DownloadFolder(std::string& folder) {
    const char* homeValue = std::getenv("HOME");
    const std::string home = homeValue != nullptr && homeValue[0] == '/' ? homeValue : "";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME counts as unset.
    const std::string configHome = config != nullptr && config[0] == '/' ? config : home.empty() ? "" : home + "/.config";
    if (!configHome.empty()) {
        std::string text;
        if (ReadFileWithin(configHome + "/user-dirs.dirs", 64 * 1024, text)) {
            folder = DownloadFolderFrom(home, text);
            if (!folder.empty() && IsFolder(folder)) return true;
        }
    }
    if (home.empty()) return false;
    folder = IsFolder(home + "/Downloads") ? home + "/Downloads" : home;
    return true;
}

std::string FreeExportPath(const std::string& folder, const std::string& base) {
    for (int n = 1; n <= 99; ++n) {
        const std::string path =
            folder + "/" + base + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".glowchain-replay";
        if (!Exists(path)) return path;
    }
    return std::string();
}

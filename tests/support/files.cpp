/*
 * Hands out numbered folders under a single temporary root, and writes, reads and lists the files
 * tests put there. The root is made by the first TempDir call and kept in a static object, whose
 * destructor removes the whole tree at a normal exit of the process. WriteLevel goes through
 * WriteFile, which makes the parent folders first.
 */
#include "tests/support/files.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

namespace {

struct TempRoot {
    std::string path;
    ~TempRoot() {
        if (!path.empty()) {
            // With an error code remove_all reports a failure instead of throwing, which a
            // destructor must not do.
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    }
};

TempRoot gRoot;

}  // namespace

std::string TempDir() {
    static std::mutex guard;  // test helpers may make folders from several threads
    std::lock_guard<std::mutex> hold(guard);
    if (gRoot.path.empty()) {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/glowchain-test-XXXXXX";
        char* made = mkdtemp(pattern);
        if (made == nullptr) std::abort();
        gRoot.path = made;
    }
    // Counted under the same lock, so no two calls share a folder: root/0, then root/1.
    static int counter = 0;
    std::string dir = gRoot.path + "/" + std::to_string(counter++);
    std::filesystem::create_directories(dir);
    return dir;
}

void EnterDir(const std::string& dir) {
    if (chdir(dir.c_str()) != 0) std::abort();
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened sets ec and gives an empty range.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

void WriteLevel(const std::string& folder, const LevelFiles& level) {
    WriteFile(folder + "playa.vimt", level.player);
    WriteFile(folder + "playaim.vimt", level.aim);
    WriteFile(folder + "enemy.vimt", level.enemy);
    WriteFile(folder + "enProj.vimt", level.enemyShot);
    WriteFile(folder + "spawn.vimt", level.spawn);
    WriteFile(folder + "atDot.vimt", level.attachedDot);
    WriteFile(folder + "playaProj.vimt", level.playerShot);
}

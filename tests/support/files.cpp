/*
 * Gives tests numbered scratch folders under one root, which is made on first use, and reads and
 * writes whole files as raw bytes. A static object holds the root's path, and its destructor
 * removes the tree at a normal exit; abort and _exit skip that.
 */
#include "tests/support/files.h"

#include <unistd.h>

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
        char pattern[] = "/tmp/glowchain-test-XXXXXX";
        char* made = mkdtemp(pattern);
        if (made == nullptr) std::abort();
        gRoot.path = made;
    }
    // Counts on for the life of the process, so no folder name comes twice: /0, /1, /2. The lock
    // above covers it too.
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

void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

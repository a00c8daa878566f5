/*
 * Builds the table of things that can stand where a readable file is expected, each paired with a
 * function that puts it at a given path. Most makers first clear the path and create its parent
 * folder; the unreadable kind keeps existing content. A fixture that cannot be made aborts the
 * test program.
 */
#include "tests/support/bad_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

void Clear(const std::string& path) {
    // Errors are dropped here; the maker's own Check catches a path that is still unusable.
    std::error_code ec;
    fs::remove_all(path, ec);
    fs::create_directories(fs::path(path).parent_path(), ec);
}

void Check(bool ok) {
    if (!ok) std::abort();  // the test cannot build its fixture
}

void MakeFolder(const std::string& path) {
    Clear(path);
    Check(fs::create_directory(path));
}

void MakeFifo(const std::string& path) {
    Clear(path);
    Check(mkfifo(path.c_str(), 0644) == 0);
}

void MakeZeroLink(const std::string& path) {
    Clear(path);
    Check(symlink("/dev/zero", path.c_str()) == 0);
}

void MakeSparse4G(const std::string& path) {
    Clear(path);
    std::ofstream(path.c_str());
    // truncate needs an existing file, hence the empty one above. The long long keeps 4 << 30 from
    // overflowing int.
    Check(truncate(path.c_str(), 4LL << 30) == 0);
}

void MakeUnreadable(const std::string& path) {
    // A link is replaced by a copy of what it names, so the original stays readable.
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        fs::path target = fs::read_symlink(path, ec);
        // A relative target counts from the link's folder, not the working directory.
        if (target.is_relative()) target = fs::path(path).parent_path() / target;
        fs::remove(path, ec);
        fs::copy(target, path, fs::copy_options::recursive, ec);
    }
    if (!fs::exists(path, ec)) std::ofstream(path.c_str()) << "size:1:";
    Check(chmod(path.c_str(), 0) == 0);
}

void MakeDanglingLink(const std::string& path) {
    Clear(path);
    Check(symlink("no such file here", path.c_str()) == 0);
}

}  // namespace

const std::vector<BadFileKind>& BadFileKinds() {
    // Only the permission kind is marked true: root can read a file of mode 0.
    static const std::vector<BadFileKind> kinds = {
        {"folder", MakeFolder, false},
        {"FIFO", MakeFifo, false},
        {"link to /dev/zero", MakeZeroLink, false},
        {"sparse 4 GB file", MakeSparse4G, false},
        {"file without read permission", MakeUnreadable, true},
        {"dangling link", MakeDanglingLink, false},
    };
    return kinds;
}

bool RunningAsRoot() { return geteuid() == 0; }

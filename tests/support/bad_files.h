// Kinds of file that are not what the game expects to read, for the tables of
// the tests that put them where a data file should be.
#pragma once

#include <string>
#include <vector>

struct BadFileKind {
    const char* name;
    // Made at path, in place of whatever was there. A file kept from reading
    // only by its permissions keeps what was there (or holds a few bytes).
    void (*make)(const std::string& path);
    // Root reads it anyway.
    bool unreadableOnlyToOthers;
};

// A folder, a FIFO, a link to /dev/zero, a sparse file of 4 GB, a file
// without read permission and a dangling link.
const std::vector<BadFileKind>& BadFileKinds();

bool RunningAsRoot();

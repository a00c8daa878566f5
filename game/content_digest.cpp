#include "game/content_digest.h"

#include <set>
#include <string>
#include <vector>

#include "base/constants.h"
#include "game/world.h"
#include "io/file_in.h"
#include "io/fnv1a.h"

namespace {

void HashFile(std::uint64_t& h, const std::string& path) {
    std::string bytes;
    const bool read = ReadFileWithin(path, kTextFileLimit, bytes);
    // Read as the game reads it: a file it takes for a missing one digests as missing.
    // The name and the length go in too, so that files cannot trade contents.
    h = Fnv1a(path + '\0' + std::to_string(read ? bytes.size() : ~std::size_t{0}) + '\0', h);
    h = Fnv1a(bytes, h);
}

}  // namespace

std::uint64_t ContentDigest() {
    std::uint64_t h = Fnv1a("glowchain content");
    HashFile(h, kLevelListFile);
    std::vector<std::string> folders;
    std::vector<int> goals;
    ReadLevelList(kLevelListFile, folders, goals);
    // Without levels the objects come from the working folder.
    if (folders.empty()) folders.push_back("");
    std::set<std::string> seen;
    for (const std::string& folder : folders) {
        if (!seen.insert(folder).second) continue;
        for (const char* name : kDefinitionFiles) HashFile(h, folder + name);
    }
    return h;
}

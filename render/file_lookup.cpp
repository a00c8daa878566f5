#include "render/file_lookup.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <vector>

namespace {

std::string ToUpper(std::string text) {
    UpperInPlace(text);
    return text;
}

// One folder's entries, grouped by their upper-cased names.
using DirListing = std::map<std::string, std::vector<std::string>>;
std::map<std::string, DirListing> gDirCache;  // by absolute folder path

const DirListing& ReadDir(const std::string& dir) {
    DirListing& listing = gDirCache[dir];
    listing.clear();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        listing[ToUpper(name)].push_back(name);
    }
    for (auto& entry : listing) std::sort(entry.second.begin(), entry.second.end());
    return listing;
}

// The entry that matches part exactly if there is one, else the first that
// matches ignoring case.
const std::string* Lookup(const DirListing& listing, const std::string& part) {
    auto it = listing.find(ToUpper(part));
    if (it == listing.end()) return nullptr;
    for (const std::string& name : it->second) {
        if (name == part) return &name;
    }
    return &it->second.front();
}

const std::string* FindInDir(const std::string& dir, const std::string& part) {
    auto cached = gDirCache.find(dir);
    if (cached != gDirCache.end()) {
        if (const std::string* found = Lookup(cached->second, part)) return found;
    }
    // Not listed yet, or the file appeared since the folder was listed.
    return Lookup(ReadDir(dir), part);
}

}  // namespace

void UpperInPlace(std::string& text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

std::string GetExtension(const std::string& path) {
    std::string::size_type dot = path.rfind('.');
    if (dot == std::string::npos) return std::string();
    return ToUpper(path.substr(dot + 1));
}

std::string FindFileIgnoringCase(const std::string& path) {
    bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\');
    std::string base = "/";
    if (!absolute) {
        std::error_code ec;
        base = std::filesystem::current_path(ec).string() + "/";
    }

    std::string relative;  // what was found so far, without a leading slash
    bool lost = false;     // a part was missing; the rest is kept as given
    std::string::size_type start = 0;
    while (start <= path.size()) {
        std::string::size_type end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;

        const std::string* onDisk = nullptr;
        if (!lost && part != "." && part != "..") {
            onDisk = FindInDir(base + relative, part);
            lost = onDisk == nullptr;
        }
        if (!relative.empty()) relative += '/';
        relative += onDisk != nullptr ? *onDisk : part;
    }
    return (absolute ? "/" : "") + relative;
}

/*
 * Turns the path captured from a request into a file under gConfig->webDir and names that file in
 * the response. The path is checked twice: first as text, segment by segment, then as resolved on
 * disk, because only there does a link show where it leads. Whatever the cause, a refusal is the
 * same 404.
 */
#include "board/web_files.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "board/context.h"

namespace {
bool EndsWith(const std::string& s, const char* tail) {
    const std::string t = tail;
    // The size test comes first because the subtraction would wrap around for a name shorter than
    // the tail.
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Each segment a plain name: nothing empty, "." or "..", no NUL.
bool PlainRelativePath(const std::string& rel) {
    // A NUL would cut the path short in c_str(), so the file opened would not be the one checked.
    if (rel.empty() || rel.find('\0') != std::string::npos) return false;
    std::size_t start = 0;
    // With <= a trailing slash still yields its empty last segment: "a/" gives "a" and "", and is
    // refused.
    while (start <= rel.size()) {
        std::size_t end = rel.find('/', start);
        if (end == std::string::npos) end = rel.size();
        const std::string seg = rel.substr(start, end - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        start = end + 1;
    }
    return true;
}

// Follows every link and returns an absolute path, or an empty string when the path does not exist
// or cannot be resolved.
std::string RealPath(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}
}  // namespace

std::string WebContentType(const std::string& path) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {".html", "text/html"}, {".htm", "text/html"}, {".js", "text/javascript"}, {".mjs", "text/javascript"},
        {".wasm", "application/wasm"}, {".css", "text/css"}, {".json", "application/json"},
        {".webmanifest", "application/manifest+json"}, {".png", "image/png"}, {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"}, {".txt", "text/plain"}, {".ogg", "audio/ogg"},
    };
    // Case counts: "a.PNG" matches nothing and goes out as application/octet-stream.
    for (const auto& t : kTypes) {
        if (EndsWith(path, t.first)) return t.second;
    }
    return "application/octet-stream";
}

void GetWebFile(const sHttpRequest& req, sHttpResponse& res) {
    const std::string rel = req.matches.size() > 1 ? req.matches[1] : std::string();
    if (gConfig->webDir.empty() || !PlainRelativePath(rel)) return HttpError(res, 404, "not found");
    const std::string root = RealPath(gConfig->webDir);
    const std::string file = RealPath(gConfig->webDir + "/" + rel);
    struct stat st {};
    // The slash after root matters: with root /srv/web, the file /srv/web2/x shares the prefix but
    // is not inside. The size test also leaves out the folder itself.
    if (root.empty() || file.size() <= root.size() + 1 || file.compare(0, root.size() + 1, root + "/") != 0 ||
        stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return HttpError(res, 404, "not found");
    res.status = 200;
    res.file = file;
    res.contentType = WebContentType(file);
    // The page asks for a board only where this cookie says one serves it.
    res.SetHeader("Set-Cookie", "glowchain-board=1; Path=/; SameSite=Strict");
}

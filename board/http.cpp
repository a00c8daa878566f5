#include "board/http.h"

#include <strings.h>

#include <nlohmann/json.hpp>

namespace {
const std::string* Find(const tHttpFields& fields, const std::string& name, bool anyCase) {
    for (const auto& f : fields) {
        if (anyCase ? strcasecmp(f.first.c_str(), name.c_str()) == 0 : f.first == name) return &f.second;
    }
    return nullptr;
}
}  // namespace

std::string sHttpRequest::Header(const std::string& name) const {
    const std::string* v = Find(headers, name, true);
    return v ? *v : std::string();
}
bool sHttpRequest::HasParam(const std::string& name) const { return Find(query, name, false) != nullptr; }
std::string sHttpRequest::Param(const std::string& name) const {
    const std::string* v = Find(query, name, false);
    return v ? *v : std::string();
}

bool MatchRoute(const char* pattern, const std::string& path, std::vector<std::string>& matches) {
    matches.assign(1, path);
    const std::string p = pattern;
    std::size_t pi = 0, si = 0;
    while (pi < p.size()) {
        if (p.compare(pi, 2, "**") == 0) {
            matches.push_back(path.substr(si));
            return si < path.size();
        }
        if (p[pi] == '*') {
            const std::size_t end = path.find('/', si);
            const std::size_t stop = end == std::string::npos ? path.size() : end;
            if (stop == si) return false;
            matches.push_back(path.substr(si, stop - si));
            si = stop;
            ++pi;
            continue;
        }
        if (si >= path.size() || path[si] != p[pi]) return false;
        ++si;
        ++pi;
    }
    return si == path.size();
}

const sHttpRoute* FindRoute(const std::vector<sHttpRoute>& routes, sHttpRequest& req) {
    for (const sHttpRoute& r : routes) {
        if (req.method == r.method && MatchRoute(r.pattern, req.path, req.matches)) return &r;
    }
    req.matches.clear();
    return nullptr;
}

void HttpError(sHttpResponse& res, int status, const std::string& message) {
    res.status = status;
    res.SetContent(nlohmann::json{{"error", message}}.dump(), "application/json");
}

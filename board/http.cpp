/*
 * Implements the request helpers: decoding of paths and queries, field lookup, route matching and
 * the JSON error answer. The decoded path is what FindRoute compares with each pattern, and the
 * captures end up in the request's matches for the handler. Parameters are decoded once in
 * ParseQuery, so lookups return them ready to use.
 */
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

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// On false, out holds only the part decoded so far. "%2F" becomes 2 * 16 + 15 = 47, a slash.
bool Unescape(const std::string& in, std::string& out, bool plusIsSpace) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '%') {
            // A digit beyond the end counts as -1, so a cut escape such as "%4" fails like a bad
            // one.
            const int hi = i + 1 < in.size() ? HexDigit(in[i + 1]) : -1;
            const int lo = i + 2 < in.size() ? HexDigit(in[i + 2]) : -1;
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += plusIsSpace && in[i] == '+' ? ' ' : in[i];
        }
    }
    return true;
}

}  // namespace

void ParseQuery(const std::string& query, tHttpFields& fields) {
    std::size_t start = 0;
    while (start < query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        // Without '=' the whole pair is the name and the value stays "": "a=1&&b" gives a with "1"
        // and b with "", the empty pair being skipped.
        const std::size_t eq = pair.find('=');
        std::string key, value;
        // A badly escaped parameter is left as sent: the route's own checks refuse it.
        if (!Unescape(pair.substr(0, eq), key, true)) key = pair.substr(0, eq);
        if (eq != std::string::npos && !Unescape(pair.substr(eq + 1), value, true)) value = pair.substr(eq + 1);
        if (!pair.empty()) fields.emplace_back(key, value);
        start = end + 1;
    }
}

bool UnescapePath(const std::string& raw, std::string& path) { return Unescape(raw, path, false); }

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
    // Path left over after the pattern's end is no match.
    return si == path.size();
}

const sHttpRoute* FindRoute(const std::vector<sHttpRoute>& routes, sHttpRequest& req) {
    // The first fitting entry wins, so a narrower pattern must stand before a wider one.
    for (const sHttpRoute& r : routes) {
        if (req.method == r.method && MatchRoute(r.pattern, req.path, req.matches)) return &r;
    }
    // Drops captures left by patterns that fitted only in part.
    req.matches.clear();
    return nullptr;
}

void HttpError(sHttpResponse& res, int status, const std::string& message) {
    res.status = status;
    res.SetContent(nlohmann::json{{"error", message}}.dump(), "application/json");
}

// What the HTTP front hands a route and takes back: plain records, so that a
// route knows nothing of the server library and adding one is a line in the table.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

using tHttpFields = std::vector<std::pair<std::string, std::string>>;

struct sHttpResponse;
// Sends an answer given later: called once, from any thread.
using tHttpFinish = std::function<void(sHttpResponse)>;

struct sHttpRequest {
    std::string method;  // "GET" (a HEAD is served as one) or "POST"
    std::string path;    // decoded, checked for NUL and bad escapes by the front
    std::vector<std::string> matches;  // [0] the path, then each '*' segment of the route
    tHttpFields headers;
    tHttpFields query;
    std::string client;  // the address counted for every limit (an IPv6 one as its /64)
    std::string peer;    // the connection's own address (a trusted proxy's, behind one)
    std::string body;    // at most the route's body limit
    // Set by the front, for a route whose answer waits on something slow (a
    // commit): once called, the connection waits and its HTTP thread serves
    // others meanwhile; what the route put in its response is not sent, the
    // finisher sends the answer.
    std::function<tHttpFinish()> later;

    // The first value, "" when absent; header names compare without case.
    std::string Header(const std::string& name) const;
    bool HasParam(const std::string& name) const;
    std::string Param(const std::string& name) const;
};

struct sHttpResponse {
    int status = 200;
    std::string contentType;
    std::string body;
    tHttpFields headers;
    std::string file;  // when set: a regular file sent as the body

    void SetHeader(const std::string& name, const std::string& value) { headers.emplace_back(name, value); }
    void SetContent(std::string content, const std::string& type) {
        body = std::move(content);
        contentType = type;
    }
};

using tHttpHandler = void (*)(const sHttpRequest&, sHttpResponse&);

// "/api/runs/*/replay": '*' takes one non-empty segment; a pattern ending in
// "/**" takes the rest of the path (one capture). "GET" routes also answer HEAD.
struct sHttpRoute {
    const char* method;
    const char* pattern;
    tHttpHandler handle;
    const char* name;  // the route in the metrics: a fixed name, never the path
};

// Fills matches when the path fits the pattern.
bool MatchRoute(const char* pattern, const std::string& path, std::vector<std::string>& matches);
// The route for the request (matches filled), or nullptr.
const sHttpRoute* FindRoute(const std::vector<sHttpRoute>& routes, sHttpRequest& req);
// {"error": message} as the answer.
void HttpError(sHttpResponse& res, int status, const std::string& message);

// A raw path's %XX escapes decoded; false for a bad or cut escape.
bool UnescapePath(const std::string& raw, std::string& path);
// name=value pairs of a raw query, '+' as a space; a badly escaped part is kept as sent.
void ParseQuery(const std::string& query, tHttpFields& fields);

#include "board/http_front.h"

#include <httplib.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "board/context.h"
#include "saves/board_identity.h"

namespace {
void Serve(const std::vector<sHttpRoute>& routes, const httplib::Request& in, httplib::Response& out) {
    sHttpRequest req;
    req.method = in.method == "HEAD" ? "GET" : in.method;
    req.path = in.path;
    for (const auto& h : in.headers) req.headers.emplace_back(h.first, h.second);
    for (const auto& p : in.params) req.query.emplace_back(p.first, p.second);
    req.client = in.remote_addr;
    req.body = in.body;
    sHttpResponse res;
    const sHttpRoute* route = FindRoute(routes, req);
    if (!route)
        HttpError(res, 404, "not found");
    else
        route->handle(req, res);
    out.status = res.status;
    for (const auto& h : res.headers) out.set_header(h.first, h.second);
    if (!res.file.empty()) {
        std::ifstream f(res.file, std::ios::binary);
        std::ostringstream bytes;
        bytes << f.rdbuf();
        out.set_content(bytes.str(), res.contentType);
    } else {
        out.set_content(res.body, res.contentType);
    }
}
std::unique_ptr<httplib::Server> gServer;
std::thread gServerThread;
}  // namespace

bool StartHttpFront(const sBoardConfig& config, const std::vector<sHttpRoute>& routes) {
    gServer = std::make_unique<httplib::Server>();
    httplib::Server& server = *gServer;
    // Each thread keeps a store connection: 64 stays within PostgreSQL's
    // default of 100 connections with workers beside it.
    server.new_task_queue = [] { return new httplib::ThreadPool(64); };
    server.set_payload_max_length(kBoardReplayLimit);
    server.set_read_timeout(10, 0);
    server.set_write_timeout(10, 0);
    server.set_keep_alive_timeout(5);
    server.set_keep_alive_max_count(100);
    server.set_default_headers({{"X-Content-Type-Options", "nosniff"}});
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) {
            const char* message = res.status == 413 ? "a replay is at most 1 MiB"
                                  : res.status == 404 ? "not found"
                                                      : "bad request";
            res.set_content(nlohmann::json{{"error", message}}.dump(), "application/json");
        }
    });
    auto serve = [&routes](const httplib::Request& in, httplib::Response& out) { Serve(routes, in, out); };
    server.Get(".*", serve);
    server.Post(".*", serve);
    if (!server.bind_to_port(config.host.c_str(), config.port)) {
        Log("cannot listen on " + config.host + ":" + std::to_string(config.port));
        return false;
    }
    Log("listening on " + config.host + ":" + std::to_string(config.port) + " with " +
        std::to_string(config.workers) + " worker(s)");
    gServerThread = std::thread([] { gServer->listen_after_bind(); });
    return true;
}

void StopHttpFront() {
    if (!gServer) return;
    gServer->stop();
    if (gServerThread.joinable()) gServerThread.join();
    gServer.reset();
}

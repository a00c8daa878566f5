/*
 * Runs the whole board process: HTTP handlers take replays in and read runs out, worker threads
 * check pending runs, and one thread waits for stop signals. The store is the link between them:
 * PostRun submits a run and notifies gWake, a Worker claims it under a lease, has it checked and
 * writes the verdict. Handlers and workers keep one connection per thread and drop it after an
 * exception. RunBoard sets gConfig, blocks the signals and migrates the store before it starts a
 * thread. On a signal gStopping ends the workers' loops and the server is stopped.
 */
#include "board/server.h"

#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <unordered_map>
#include <vector>

#include "board/request.h"
#include "board/store.h"
#include "board/world_reads.h"
#include "saves/replay_file.h"

using nlohmann::json;

namespace {

// Workers read it between runs, so one in the middle of a check goes through to Finish first.
std::atomic<bool> gStopping{false};
// Guards no data: it is there for wait_for, which needs a lock.
std::mutex gWakeMutex;
std::condition_variable gWake;  // a run came in, or the board is stopping
// Points at RunBoard's argument, which must outlive every thread that reads it; set before the
// first thread starts.
const sBoardConfig* gConfig = nullptr;

std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

void Log(const std::string& line) {
    static std::mutex m;
    // One lock for the whole line, so lines of different threads do not mix.
    std::lock_guard<std::mutex> lock(m);
    std::cerr << "glowchain-board: " << line << std::endl;
}

// Each thread keeps its own connection; a broken one is opened again.
thread_local std::unique_ptr<cStore> tStore;
cStore* ThreadStore() {
    if (!tStore) {
        std::string error;
        // A failed open leaves tStore null and throws, so the next call on this thread tries
        // again; OpenStore's error is the exception's text.
        tStore = OpenStore(gConfig->database, error);
        if (!tStore) throw std::runtime_error(error);
    }
    return tStore.get();
}
void DropThreadStore() { tStore.reset(); }

// Counts runs sent per key and per address in one-minute windows.
class cRateLimit {
public:
    // 0 when allowed (and counted), else the seconds until the window ends.
    int Take(const std::string& who, int perMinute) {
        const std::int64_t now = Now();
        std::lock_guard<std::mutex> lock(mutex_);
        // Ended windows are swept out only when the map is large, so a normal call costs one
        // lookup.
        if (windows_.size() > 100000) {
            for (auto it = windows_.begin(); it != windows_.end();)
                it = it->second.start + 60 <= now ? windows_.erase(it) : std::next(it);
        }
        // Creates the entry for a new sender with start 0; the next test then sees an ended window
        // and opens one at now.
        sWindow& w = windows_[who];
        if (w.start + 60 <= now) {
            w.start = now;
            w.count = 0;
        }
        // With a window begun at 1000 and now 1045, a sender at the limit gets 15. A refused call
        // is not counted and does not lengthen the wait.
        if (w.count >= perMinute) return static_cast<int>(std::max<std::int64_t>(1, w.start + 60 - now));
        ++w.count;
        return 0;
    }

private:
    struct sWindow {
        std::int64_t start = 0;
        int count = 0;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, sWindow> windows_;
};
cRateLimit gRate;

void Reply(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}
void Error(httplib::Response& res, int status, const std::string& message) {
    Reply(res, status, json{{"error", message}});
}

json RunJson(const sRunRecord& run) {
    json j = {{"id", run.id}, {"name", run.name}, {"status", run.status}};
    if (run.status == "refused") j["reason"] = run.reason;
    if (run.status == "listed") {
        j["total"] = run.total;
        j["cleared"] = run.cleared;
        j["level"] = run.level;
        j["seconds"] = run.seconds;
        j["date"] = UtcDate(run.submitted);
        j["rank"] = run.rank;
    }
    return j;
}

// The seconds of play the replay holds: every frame's recorded duration, a
// paused frame counting none; from the file, never from the sender.
bool ReplaySeconds(const std::string& bytes, int& seconds, std::string& why) {
    sReplay replay;
    if (DecodeReplay(bytes, replay, why) != eReplayRead::kOk) return false;
    seconds = static_cast<int>(ReplayRecordedMs(replay) / 1000);
    return true;
}

// Runs the store call; a failure of the store answers 503 and drops the connection.
template <typename F> void WithStore(httplib::Response& res, F&& f) {
    try {
        f(*ThreadStore());
    } catch (const std::exception& e) {
        Log(std::string("store: ") + e.what());
        // The connection may be what broke; without this the thread would keep using it.
        DropThreadStore();
        Error(res, 503, "the board's store is not available");
    }
}

void PostRun(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
    // The first step, so requests refused further down count against the address too. "a " and "k
    // " keep the two kinds of sender apart in one map.
    const int addressWait = gRate.Take("a " + req.remote_addr, gConfig->runsPerMinute);
    if (addressWait > 0) {
        res.set_header("Retry-After", std::to_string(addressWait));
        return Error(res, 429, "too many runs from this address; try again later");
    }
    const std::string name = req.get_header_value("X-Glowchain-Name");
    const std::string key = req.get_header_value("X-Glowchain-Key");
    if (!ValidBoardName(name))
        return Error(res, 400, "X-Glowchain-Name must be 1 to 24 letters, digits, spaces, '-', '_' or '.'");
    if (!ValidBoardKey(key)) return Error(res, 400, "X-Glowchain-Key must be 32 to 128 hex digits");
    if (req.is_multipart_form_data() || req.get_header_value("Content-Type") != "application/octet-stream")
        return Error(res, 415, "the body must be a replay file sent as application/octet-stream");
    // Hex digits in either case are one key, so letters are lowered before hashing.
    const std::string keyHash = Sha256Hex(NameKey(key));
    const int keyWait = gRate.Take("k " + keyHash, gConfig->runsPerMinute);
    if (keyWait > 0) {
        res.set_header("Retry-After", std::to_string(keyWait));
        return Error(res, 429, "too many runs from this key; try again later");
    }
    // Refused on its stated length before any of it is read.
    const std::string length = req.get_header_value("Content-Length");
    long stated = 0;
    // A length that is not a plain count is refused like one too large.
    if (!length.empty() && (!ParseCount(length, 999999999, stated) || stated > static_cast<long>(kBoardReplayLimit)))
        return Error(res, 413, "a replay is at most 1 MiB");
    std::string body;
    bool tooLong = false;
    const bool read = reader([&](const char* data, size_t size) {
        // Tested before the append, so body never grows beyond the limit; returning false stops
        // the reader.
        if (body.size() + size > kBoardReplayLimit) {
            tooLong = true;
            return false;
        }
        body.append(data, size);
        return true;
    });
    // A body without a stated length that runs past the limit stops the reading too.
    if (tooLong || (!read && length.empty())) return Error(res, 413, "a replay is at most 1 MiB");
    // Here a length was stated, so a failed read is a broken transfer and not a body too long.
    if (!read) return Error(res, 400, "the body could not be read");
    int seconds = 0;
    std::string why;
    if (!ReplaySeconds(body, seconds, why)) return Error(res, 400, "not a replay: " + why);

    sSubmission run;
    run.name = name;
    run.keyHash = keyHash;
    // Taken while body still holds the bytes; the next line moves them away.
    run.replayHash = Sha256Hex(body);
    run.replay = std::move(body);
    run.seconds = seconds;
    run.now = Now();
    WithStore(res, [&](cStore& store) {
        std::string id;
        // The error cases return from the lambda; kNew and kAgain go on to the 202 answer below.
        switch (store.Submit(run, id)) {
            case eSubmit::kNameTaken: return Error(res, 409, "this name is held by another key");
            case eSubmit::kReplayTaken: return Error(res, 409, "this replay was sent under another name");
            // One run needs one worker. A notification that finds no worker waiting is lost, which
            // costs little: workers look at the store before they wait and again after about 500
            // ms.
            case eSubmit::kNew: gWake.notify_one(); break;
            case eSubmit::kAgain: break;
        }
        sRunRecord stored;
        std::string status = "pending";
        // A replay sent again may belong to a run already checked, so the answer gives the stored
        // status.
        if (store.GetRun(id, stored)) status = stored.status;
        Reply(res, 202, json{{"id", id}, {"status", status}});
    });
}

void GetRun(const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    if (!IsValidRunId(id)) return Error(res, 404, "no such run");
    WithStore(res, [&](cStore& store) {
        sRunRecord run;
        if (!store.GetRun(id, run)) return Error(res, 404, "no such run");
        Reply(res, 200, RunJson(run));
    });
}

void GetReplay(const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    // Leaves only lowercase hex digits, so the id can stand inside the quoted file name below.
    if (!IsValidRunId(id)) return Error(res, 404, "no such run");
    WithStore(res, [&](cStore& store) {
        std::string bytes;
        if (!store.Replay(id, bytes)) return Error(res, 404, "no such run");
        res.status = 200;
        res.set_header("Content-Disposition", "attachment; filename=\"" + id + ".replay\"");
        res.set_content(bytes, "application/octet-stream");
    });
}

void GetRunsByName(const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.get_param_value("name");
    if (!ValidBoardName(name)) return Error(res, 400, "name must be 1 to 24 letters, digits, spaces, '-', '_' or '.'");
    WithStore(res, [&](cStore& store) {
        // An array from the start, so a name without runs answers with an empty list and not null.
        json list = json::array();
        for (const sRunRecord& run : store.RunsByName(name, kBoardPageLimit)) list.push_back(RunJson(run));
        Reply(res, 200, json{{"runs", list}});
    });
}

// limit and offset: whole numbers; limit above the page's size gets a page.
bool PageParams(const httplib::Request& req, httplib::Response& res, long& limit, long& offset) {
    limit = 20;
    offset = 0;
    if (req.has_param("limit") && !ParseCount(req.get_param_value("limit"), 999999999, limit)) {
        Error(res, 400, "limit must be a whole number");
        return false;
    }
    if (req.has_param("offset") && !ParseCount(req.get_param_value("offset"), 100000000, offset)) {
        Error(res, 400, "offset must be a whole number up to 100000000");
        return false;
    }
    if (limit > kBoardPageLimit) limit = kBoardPageLimit;
    return true;
}

// Pages of the board as read in the last second: readers share one query,
// and a run listed shows within a second on every board sharing the store.
class cBoardCache {
public:
    bool Find(const std::string& key, std::string& body) {
        std::lock_guard<std::mutex> lock(mutex_);
        Expire();
        auto found = pages_.find(key);
        if (found == pages_.end()) return false;
        body = found->second;
        return true;
    }
    void Keep(const std::string& key, const std::string& body) {
        std::lock_guard<std::mutex> lock(mutex_);
        Expire();
        // At 1000 pages new ones are not kept until the next clearing, so varied offsets and names
        // cannot fill the memory.
        if (pages_.size() < 1000) pages_[key] = body;
    }

private:
    void Expire() {
        const auto now = std::chrono::steady_clock::now();
        // The whole map is cleared at once, so a page kept late in the second lives for only the
        // rest of it. steady_clock is not moved when the system time is set.
        if (now - since_ >= std::chrono::seconds(1)) {
            pages_.clear();
            since_ = now;
        }
    }
    std::mutex mutex_;
    std::map<std::string, std::string> pages_;
    std::chrono::steady_clock::time_point since_;
};
cBoardCache gBoardCache;

void GetBoard(const httplib::Request& req, httplib::Response& res) {
    sBoardQuery query;
    if (!PageParams(req, res, query.limit, query.offset)) return;
    if (req.has_param("period") && !ParseBoardPeriod(req.get_param_value("period"), query.period))
        return Error(res, 400, "period must be all, week or day");
    if (req.has_param("around")) {
        query.around = req.get_param_value("around");
        if (!ValidBoardName(query.around))
            return Error(res, 400, "around must be a name: 1 to 24 letters, digits, spaces, '-', '_' or '.'");
    }
    const std::string key = BoardQueryKey(query);
    std::string body;
    // A hit needs no store at all. The mutex is free between Find and Keep, so a slow query holds
    // up no other reader of the cache.
    if (gBoardCache.Find(key, body)) {
        res.status = 200;
        res.set_content(body, "application/json");
        return;
    }
    WithStore(res, [&](cStore& store) {
        body = BoardQueryBody(store, query, Now());
        // An exception in the read skips this, so a failure is never cached.
        gBoardCache.Keep(key, body);
        res.status = 200;
        res.set_content(body, "application/json");
    });
}

void GetPage(const httplib::Request&, httplib::Response& res) {
    WithStore(res, [&](cStore& store) {
        std::string html =
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>Glowchain world board</title>\n<style>\n"
            "body{font-family:sans-serif;background:#0b0d17;color:#e6f0ff;margin:2em auto;max-width:48em;padding:0 1em}\n"
            "table{border-collapse:collapse;width:100%}th,td{padding:.3em .6em;text-align:right}\n"
            "th:nth-child(2),td:nth-child(2){text-align:left}tr:nth-child(even){background:#151a2e}\n"
            "a{color:#7fe0c0}\n</style>\n</head>\n<body>\n<h1>Glowchain world board</h1>\n"
            "<p>Every run listed here was played again by the board from its replay.</p>\n";
        const std::vector<sRunRecord> runs = store.Board(kBoardPageLimit, 0);
        if (runs.empty()) {
            html += "<p>No runs yet.</p>\n";
        } else {
            html += "<table>\n<tr><th>Rank</th><th>Name</th><th>Total</th><th>Cleared</th><th>Level</th>"
                    "<th>Seconds</th><th>Date</th><th>Replay</th></tr>\n";
            for (const sRunRecord& r : runs) {
                // Names are escaped as senders choose them. The first 10 characters of UtcDate are
                // the day without the time.
                html += "<tr><td>" + std::to_string(r.rank) + "</td><td>" + HtmlEscape(r.name) + "</td><td>" +
                        std::to_string(r.total) + "</td><td>" + std::to_string(r.cleared) + "</td><td>" +
                        std::to_string(r.level) + "</td><td>" + std::to_string(r.seconds) + "</td><td>" +
                        UtcDate(r.submitted).substr(0, 10) + "</td><td>";
                // With the game served beside the board, a row's run plays in the browser.
                if (!gConfig->webDir.empty())
                    html += "<a href=\"/play/glowchain.html?watch=" + HtmlEscape(r.id) + "\">watch</a> ";
                html += "<a href=\"/api/runs/" + r.id + "/replay\">replay</a></td></tr>\n";
            }
            html += "</table>\n";
        }
        html += "</body>\n</html>\n";
        res.status = 200;
        // No script or outside resource may load; 'unsafe-inline' lets the style block of this
        // page work.
        res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
        res.set_content(html, "text/html; charset=utf-8");
    });
}

void Worker(int index) {
    const sBoardConfig& config = *gConfig;
    // The lease must outlast a check, or another worker could claim the same run meanwhile. With
    // no lease configured and a wall time of 30 s it is 40 s.
    const int lease = config.leaseSeconds > 0 ? config.leaseSeconds : config.checker.wallSeconds + 10;
    while (!gStopping) {
        sClaim claim;
        // Stays false when the claim throws, so a store that is down leads to the wait below and
        // not to a tight loop.
        bool claimed = false;
        try {
            const std::int64_t now = Now();
            claimed = ThreadStore()->Claim(now, now + lease, claim);
        } catch (const std::exception& e) {
            Log("worker " + std::to_string(index) + ": " + e.what());
            DropThreadStore();
        }
        if (!claimed) {
            std::unique_lock<std::mutex> lock(gWakeMutex);
            // The half second is needed too: a run sent to another board on the same store, or one
            // whose lease ran out, gives no notification here. A spurious wake only leads to one
            // more claim.
            gWake.wait_for(lock, std::chrono::milliseconds(500));
            continue;
        }
        Log("worker " + std::to_string(index) + ": checking run " + claim.id);
        const sCheckRun check = CheckReplay(config.checker, claim.replay);
        const sCheckOutcome& o = check.outcome;
        try {
            ThreadStore()->Finish(claim.id, o.listed, o.reason, o.total, o.cleared, o.level, Now());
            Log("worker " + std::to_string(index) + ": run " + claim.id + (o.listed ? " listed, total " + std::to_string(o.total) : " refused: " + o.reason) +
                " (" + std::to_string(check.cpuSeconds) + " s of CPU)");
        } catch (const std::exception& e) {
            // The lease runs out and the run is checked again.
            Log("worker " + std::to_string(index) + ": " + e.what());
            DropThreadStore();
        }
    }
}

}  // namespace

int RunBoard(const sBoardConfig& config) {
    gConfig = &config;
    // Signals are taken by one thread; every other thread starts with them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // New threads inherit this mask, so it is set before any is started; a thread left unblocked
    // could take the signal and end the process by its default action.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that closes early could otherwise kill the process on the next write.
    signal(SIGPIPE, SIG_IGN);

    {
        std::string error;
        std::unique_ptr<cStore> store = OpenStore(config.database, error);
        // No worker or signal thread runs yet, so a plain return is enough here; later failures
        // must stop and join them. The store of this block is closed at its end.
        if (!store || !store->Migrate(error)) {
            Log(error);
            return 1;
        }
        // An embedded store is checked by this process alone: a lease left by
        // one that was killed is free at once.
        if (!IsPostgresUrl(config.database)) store->ReleaseLeases();
    }

    httplib::Server server;
    std::thread signalThread([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        // Set before the notify: a worker woken first could see false and wait again.
        gStopping = true;
        gWake.notify_all();
        server.stop();
    });

    std::vector<std::thread> workers;
    // Workers start before the port is bound, so a failed bind must end them too.
    for (int i = 0; i < config.workers; ++i) workers.emplace_back(Worker, i);

    int status = 0;
    if (config.workerOnly) {
        Log("checking runs with " + std::to_string(config.workers) + " worker(s)");
        signalThread.join();
    } else {
        // Each thread keeps a store connection: 64 stays within PostgreSQL's
        // default of 100 connections with workers beside it.
        server.new_task_queue = [] { return new httplib::ThreadPool(64); };
        server.set_payload_max_length(kBoardReplayLimit);
        // With the keep-alive limits below, the timeouts free a pool thread from a slow or idle
        // client; httplib holds one thread per open connection.
        server.set_read_timeout(10, 0);
        server.set_write_timeout(10, 0);
        server.set_keep_alive_timeout(5);
        server.set_keep_alive_max_count(100);
        server.set_default_headers({{"X-Content-Type-Options", "nosniff"}});
        server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
            // Answers written by Error have a body and stay; this fills those httplib refuses by
            // itself, such as an unknown path.
            if (res.body.empty()) {
                const char* message = res.status == 413 ? "a replay is at most 1 MiB"
                                      : res.status == 404 ? "not found"
                                                          : "bad request";
                res.set_content(json{{"error", message}}.dump(), "application/json");
            }
        });
        server.Post("/api/runs", PostRun);
        // [^/]+ takes one path segment, which the handlers read as matches[1]; a path with /replay
        // after the id therefore goes to the next route only.
        server.Get(R"(/api/runs/([^/]+))", GetRun);
        server.Get(R"(/api/runs/([^/]+)/replay)", GetReplay);
        server.Get("/api/runs", GetRunsByName);
        server.Get("/api/board", GetBoard);
        server.Get("/", GetPage);
        // The page asks for a board only where this cookie says one serves it.
        server.set_file_request_handler([](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "glowchain-board=1; Path=/; SameSite=Strict");
        });
        // An empty webDir skips the mount and is no error; a mount that fails is.
        if (!config.webDir.empty() && !server.set_mount_point("/play", config.webDir)) {
            Log("cannot serve " + config.webDir);
            status = 1;
        } else if (!server.bind_to_port(config.host.c_str(), config.port)) {
            Log("cannot listen on " + config.host + ":" + std::to_string(config.port));
            status = 1;
        } else {
            Log("listening on " + config.host + ":" + std::to_string(config.port) + " with " +
                std::to_string(config.workers) + " worker(s)");
            server.listen_after_bind();
        }
        if (status != 0) {
            // No stop signal need have come by now, so the join below could wait on; SIGTERM to
            // the signal thread itself ends its sigwait and lets it run the normal stop.
            gStopping = true;
            pthread_kill(signalThread.native_handle(), SIGTERM);
        }
        signalThread.join();
    }
    gWake.notify_all();
    // A std::thread destroyed while still joinable ends the program, so each is waited for, with
    // the check it may be in.
    for (std::thread& w : workers) w.join();
    return status;
}

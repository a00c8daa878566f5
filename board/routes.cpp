/*
 * Answers the board's HTTP requests: runs and starts sent by players, and reads of runs, replays,
 * names, board pages and metrics. BoardRoutes ties paths to handlers; a handler here checks
 * headers and parameters first, answering 4xx itself, and then enters WithStore, where a thrown
 * exception becomes StoreUnavailable's 503. PostStart differs: it hands its answer to a callback
 * and a finish function, as the reply waits for a batch. Requests share the gRate counters and
 * gBoardCache in memory, and the cache guards its pages with its own mutex.
 */
#include "board/dates.h"
#include "board/ids.h"
#include "board/routes.h"

#include <strings.h>

#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <nlohmann/json.hpp>

#include "board/context.h"
#include "board/daily.h"
#include "board/start_batch.h"
#include "board/log.h"
#include "board/metrics.h"
#include "board/names.h"
#include "board/page.h"
#include "board/queue.h"
#include "board/rate_limit.h"
#include "board/request.h"
#include "board/run_page.h"
#include "board/verdict.h"
#include "board/web_files.h"
#include "board/workers.h"
#include "board/world_reads.h"
#include "saves/daily_start.h"
#include "saves/replay_file.h"

using nlohmann::json;

// Runs the key through the same NameKey and Sha256Hex steps as PostRun, so a viewer's hash equals
// the one kept with the run they sent. A change to one must be made to the other, or a sender's
// key no longer matches their own runs.
std::string KeyHashOf(const sHttpRequest& req) {
    const std::string key = req.Header("X-Glowchain-Key");
    return ValidBoardKey(key) ? Sha256Hex(NameKey(key)) : std::string();
}

// Reached from WithStore for any std::exception thrown in its body, so a json dump that meets
// invalid UTF-8 ends here as a store error too. DropThreadStore acts for the calling thread, so
// its next store call does not go on with a connection that may be broken.
void StoreUnavailable(sHttpResponse& res, const std::exception& e) {
    LogEvent("store_error", {{"error", e.what()}});
    MetricsStoreError();
    DropThreadStore();
    HttpError(res, 503, "the board's store is not available");
}

namespace {

void Reply(sHttpResponse& res, int status, const json& body) {
    res.status = status;
    res.SetContent(body.dump(), "application/json");
}
void Error(sHttpResponse& res, int status, const std::string& message) { HttpError(res, status, message); }

json RunJson(const sRunRecord& run) {
    json j = {{"id", run.id}, {"name", run.name}, {"status", run.status}};
    if (run.status == "refused") {
        j["refusal"] = RefusalToken(run.refusal);
        j["reason"] = RefusalWords(run.refusal, run.refusalDetail);
    }
    if (run.status == "listed") {
        j["total"] = run.total;
        j["cleared"] = run.cleared;
        j["level"] = run.level;
        j["seconds"] = run.seconds;
        j["date"] = UtcDate(run.submitted);
        j["rank"] = run.rank;
    }
    j["live"] = run.live;
    if (!run.dailyDay.empty()) {
        j["daily"] = run.dailyDay;
        j["ranked"] = run.dailyRanked;
    }
    return j;
}

// The seconds of play the replay holds: every frame's recorded duration, a
// paused frame counting none; from the file, never from the sender.
// The start it says it has, for a run sent with a start.
bool ReplaySeconds(const std::string& bytes, int& seconds, std::int64_t& recordedMs, sRandomState& start,
                   std::string& why) {
    sReplay replay;
    // The outputs are written only after a good decode; on failure PostRun puts why in its 400
    // answer.
    if (DecodeReplay(bytes, replay, why) != eReplayRead::kOk) return false;
    recordedMs = ReplayRecordedMs(replay);
    // Whole seconds, rounded down: 61999 ms gives 61. The exact milliseconds go out beside them in
    // recordedMs.
    seconds = static_cast<int>(recordedMs / 1000);
    start = replay.startRandom;
    return true;
}

// A media type's name is case-insensitive and may carry parameters
// ("application/octet-stream; charset=binary").
bool IsOctetStream(const std::string& type) {
    // With no semicolon find gives npos and the whole text is kept. The loop below drops blanks
    // before the semicolon, so "application/octet-stream ; x=1" still matches.
    std::string name = type.substr(0, type.find(';'));
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    return strcasecmp(name.c_str(), "application/octet-stream") == 0;
}

// The sender's name from X-Glowchain-Name: a name beyond ASCII comes
// %XX-escaped (NameHeaderValue), since a header's bytes are not text. False,
// with the answer given, for a bad escape or a name outside the rule.
bool ReadNameHeader(const sHttpRequest& req, sHttpResponse& res, std::string& name) {
    if (!UnescapePath(req.Header("X-Glowchain-Name"), name)) {
        Error(res, 400, "X-Glowchain-Name: a bad %XX escape (a name beyond ASCII is UTF-8, %XX-escaped)");
        return false;
    }
    if (const eNameProblem problem = CheckName(name); problem != eNameProblem::kNone) {
        Error(res, 400, std::string("X-Glowchain-Name: ") + NameProblemWords(problem) + "; " + kNameRuleWords);
        return false;
    }
    return true;
}

// The run a POST stored, for its count and its log line.
struct sPosted {
    std::string id;
    bool again = false;  // the key sent this replay before
};

// The front has read the body: at most kBoardReplayLimit, a longer one
// answered 413 before it gets here.
void PostRun(const sHttpRequest& req, sHttpResponse& res, sPosted& posted) {
    // The address is counted before any other test, so malformed requests use up its allowance
    // too. The prefixes "a ", "k ", "s " and "sk " keep the four counts apart in the shared gRate:
    // starts do not eat into the runs of the same address or key.
    const int addressWait = gRate.Take("a " + req.client, gConfig->runsPerMinute);
    if (addressWait > 0) {
        res.SetHeader("Retry-After", std::to_string(addressWait));
        return Error(res, 429, "too many runs from this address; try again later");
    }
    std::string name;
    const std::string key = req.Header("X-Glowchain-Key");
    if (!ReadNameHeader(req, res, name)) return;
    if (!ValidBoardKey(key)) return Error(res, 400, "X-Glowchain-Key must be 32 to 128 hex digits");
    if (!IsOctetStream(req.Header("Content-Type")))
        return Error(res, 415, "the body must be a replay file sent as application/octet-stream");
    // Only a key of valid form gets here, so made-up header text gets no window of its own in
    // gRate. A request that comes this far is counted twice, under its address and under its key,
    // and either can answer 429.
    const std::string keyHash = Sha256Hex(NameKey(key));
    const int keyWait = gRate.Take("k " + keyHash, gConfig->runsPerMinute);
    if (keyWait > 0) {
        res.SetHeader("Retry-After", std::to_string(keyWait));
        return Error(res, 429, "too many runs from this key; try again later");
    }
    const std::string length = req.Header("Content-Length");
    long stated = 0;
    // The stated length is tested first, when there is one; the next check measures the bytes that
    // really came, since the header may be absent. Both give 413, as does a length that is no
    // whole number.
    if (!length.empty() && (!ParseCount(length, 999999999, stated) || stated > static_cast<long>(kBoardReplayLimit)))
        return Error(res, 413, "a replay is at most 1 MiB");
    std::string body = req.body;
    if (body.size() > kBoardReplayLimit) return Error(res, 413, "a replay is at most 1 MiB");
    const std::string startToken = req.Header("X-Glowchain-Start");
    // An empty token is allowed: the run is then sent without a start. The token's form alone is
    // tested here; whether it belongs to the key is for Submit to answer (kStartUnknown,
    // kStartUsed).
    if (!startToken.empty() && !IsValidStartToken(startToken))
        return Error(res, 400, "X-Glowchain-Start must be a start's 32 hex digits");
    int seconds = 0;
    std::int64_t recordedMs = 0;
    sRandomState start = {};
    std::string why;
    if (!ReplaySeconds(body, seconds, recordedMs, start, why)) return Error(res, 400, "not a replay: " + why);

    sSubmission run;
    run.name = name;
    run.keyHash = keyHash;
    // Hashed before the move on the next line, after which body's contents can no longer be relied
    // on.
    run.replayHash = Sha256Hex(body);
    run.replay = std::move(body);
    run.seconds = seconds;
    run.now = Now();
    run.address = req.client;
    run.startToken = startToken;
    run.startRandom = start;
    run.recordedMs = recordedMs;
    WithStore(res, [&](cStore& store) {
        std::string id;
        // Each refusal returns from the lambda. Only kNew and kAgain break out to the 202 answer
        // below, so posted.id is set for a stored run alone.
        switch (store.Submit(run, id)) {
            case eSubmit::kNameTaken: return Error(res, 409, "this name is held by another key");
            case eSubmit::kReplayTaken: {
                // Refused as a check would refuse it: its kind beside the words.
                res.status = 409;
                res.SetContent(json{{"error", RefusalWords(eRunRefusal::kAnotherPlayer, "")},
                                    {"refusal", RefusalToken(eRunRefusal::kAnotherPlayer)}}.dump(),
                               "application/json");
                return;
            }
            case eSubmit::kTooManyNames: return Error(res, 409, TooManyNamesMessage());
            case eSubmit::kKeyQueueFull:
                res.SetHeader("Retry-After", std::to_string(kPendingRetryAfterSeconds));
                return Error(res, 429, "this key has " + std::to_string(kPendingPerKey) +
                                           " runs waiting to be checked; try again later");
            case eSubmit::kAddressQueueFull:
                res.SetHeader("Retry-After", std::to_string(kPendingRetryAfterSeconds));
                return Error(res, 429, "this address has " + std::to_string(kPendingPerAddress) +
                                           " runs waiting to be checked; try again later");
            case eSubmit::kAddressRoomFull:
                res.SetHeader("Retry-After", std::to_string(kReplayRoomRetryAfterSeconds));
                // Shifted by 20 to turn bytes into MiB: the default 64 << 20 prints as 64, and a
                // part of a MiB is dropped.
                return Error(res, 429, "this address has sent " + std::to_string(ReplayRoomPerAddress() >> 20) +
                                           " MiB of replays in the last day; try again later");
            case eSubmit::kStartUnknown: return Error(res, 409, "no such start for this key");
            case eSubmit::kStartUsed: return Error(res, 409, "this start was sent with another run");
            // Known at its arrival, before any check: answered, and nothing kept.
            case eSubmit::kNotTodaysStart: return Error(res, 422, RefusalWords(eRunRefusal::kNotDaysStart, ""));
            case eSubmit::kLate: return Error(res, 422, RefusalWords(eRunRefusal::kLate, ""));
            case eSubmit::kSlower: return Error(res, 422, RefusalWords(eRunRefusal::kSlower, ""));
            case eSubmit::kBeforeStart: return Error(res, 422, RefusalWords(eRunRefusal::kBeforeStart, ""));
            case eSubmit::kNew: WakeWorker(); break;
            case eSubmit::kAgain: posted.again = true; break;
        }
        sRunRecord stored;
        std::string status = "pending";
        // Read back rather than assumed, since a repeated run may have been listed or refused by
        // now; "pending" stands if the read finds nothing.
        if (store.GetRun(id, stored)) status = stored.status;
        posted.id = id;
        Reply(res, 202, json{{"id", id}, {"status", status}});
    });
}

// Judges the outcome from res.status after PostRun has returned, so its many early exits need no
// counting of their own. A 503 falls through all three branches, since StoreUnavailable has
// already logged and counted it.
void PostRunCounted(const sHttpRequest& req, sHttpResponse& res) {
    sPosted posted;
    PostRun(req, res, posted);
    if (res.status == 202) {
        MetricsRunReceived(posted.again ? eRunAnswer::kAgain : eRunAnswer::kAccepted);
        LogEvent("run_received",
                 {{"run", posted.id}, {"answer", posted.again ? "again" : "accepted"}, {"address", req.client}});
    } else if (res.status == 429) {
        // Covers the minute limits as well as a full queue or a full replay room, which all answer
        // 429. It is tested ahead of the 4xx range, which would otherwise take it in.
        MetricsRunReceived(eRunAnswer::kLimited);
        LogEvent("run_received", {{"answer", "limited"}, {"address", req.client}});
    } else if (res.status >= 400 && res.status < 500) {
        MetricsRunReceived(eRunAnswer::kRefusedRequest);
        LogEvent("run_received", {{"answer", "refused_request"}, {"status", std::to_string(res.status)},
                                  {"address", req.client}});
    }
}

// Loopback and --metrics-from only; never what a proxy passes on. The peer
// itself, not the client a trusted proxy names.
void GetMetrics(const sHttpRequest& req, sHttpResponse& res) {
    // One such header is enough to count as forwarded, whatever it says, so that a local proxy's
    // own loopback address does not pass for a local reader.
    const bool forwarded = !req.Header("X-Forwarded-For").empty() || !req.Header("Forwarded").empty() ||
                           !req.Header("X-Real-IP").empty();
    if (!MetricsAllowed(req.peer, forwarded)) return Error(res, 403, "metrics are not served to this address");
    WithStore(res, [&](cStore& store) {
        res.status = 200;
        res.SetContent(MetricsText(store), "text/plain; version=0.0.4; charset=utf-8");
    });
}

void GetRun(const sHttpRequest& req, sHttpResponse& res) {
    const std::string id = req.matches[1];
    if (!IsValidRunId(id)) return Error(res, 404, "no such run");
    WithStore(res, [&](cStore& store) {
        sRunRecord run;
        if (!store.GetRun(id, run)) return Error(res, 404, "no such run");
        json body = RunJson(run);
        // Its course as the check found it, where the viewer may watch the run.
        sRunCurve curve;
        // MayWatch is asked first, so a withheld curve is not even read. Either failure just
        // leaves "curve" out, and the run's facts are still answered with 200.
        if (store.MayWatch(run.id, KeyHashOf(req), Now()) && store.Curve(run.id, curve)) {
            // Three arrays of equal length, read by the same index. Dividing by 1000.0 keeps the
            // fraction, as the last point may fall between seconds: 61500 ms gives 61.5.
            json seconds = json::array(), totals = json::array(), levels = json::array();
            for (const sCurvePoint& p : curve.points) {
                seconds.push_back(p.ms / 1000.0);
                totals.push_back(p.total);
                levels.push_back(p.level);
            }
            body["curve"] = {{"seconds", seconds}, {"totals", totals}, {"levels", levels}};
        }
        Reply(res, 200, body);
    });
}

void GetReplay(const sHttpRequest& req, sHttpResponse& res) {
    const std::string id = req.matches[1];
    if (!IsValidRunId(id)) return Error(res, 404, "no such run");
    WithStore(res, [&](cStore& store) {
        const std::string keyHash = KeyHashOf(req);
        // Comes before Replay, so a viewer who may not watch the run yet is turned down whatever
        // the state of its bytes.
        if (!store.MayWatch(id, keyHash, Now())) return Error(res, 403, kDailyNotOpen);
        std::string bytes;
        switch (store.Replay(id, keyHash, bytes)) {
        case cStore::eReplay::kServed:
            break;
        case cStore::eReplay::kNotYours:
            return Error(res, 403, "a refused run's replay is served only to its sender (X-Glowchain-Key)");
        case cStore::eReplay::kGone:
            return Error(res, 410,
                         "a refused run's replay is deleted a day after its verdict, or sooner once its "
                         "sender's refused replays fill their room");
        case cStore::eReplay::kNone:
            return Error(res, 404, "no such run");
        }
        res.status = 200;
        res.SetHeader("Content-Disposition", "attachment; filename=\"" + id + ".replay\"");
        res.SetContent(bytes, "application/octet-stream");
    });
}

void GetRunsByName(const sHttpRequest& req, sHttpResponse& res) {
    const std::string name = req.Param("name");
    if (!ValidBoardName(name)) return Error(res, 400, std::string("name: ") + kNameRuleWords);
    WithStore(res, [&](cStore& store) {
        json list = json::array();
        for (const sRunRecord& run : store.RunsByName(name, kBoardPageLimit)) list.push_back(RunJson(run));
        Reply(res, 200, json{{"runs", list}});
    });
}

// limit and offset: whole numbers; limit above the page's size gets a page.
bool PageParams(const sHttpRequest& req, sHttpResponse& res, long& limit, long& offset) {
    // An absent parameter keeps its default. A limit above the page is cut, 500 becoming 100,
    // whereas an offset beyond its bound is refused with 400.
    limit = 20;
    offset = 0;
    if (req.HasParam("limit") && !ParseCount(req.Param("limit"), 999999999, limit)) {
        Error(res, 400, "limit must be a whole number");
        return false;
    }
    if (req.HasParam("offset") && !ParseCount(req.Param("offset"), 100000000, offset)) {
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
        // At 1000 pages new ones are not kept until the next clearing, which bounds memory when
        // requests vary the offset or the name freely.
        if (pages_.size() < 1000) pages_[key] = body;
    }

private:
    // The caller must hold mutex_. The whole map is dropped at once, a second or more after the
    // last clearing, so a page kept 0.9 s into that second is served for 0.1 s more at most.
    void Expire() {
        const auto now = std::chrono::steady_clock::now();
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

void GetBoard(const sHttpRequest& req, sHttpResponse& res) {
    sBoardQuery query;
    if (!PageParams(req, res, query.limit, query.offset)) return;
    if (req.HasParam("period") && !ParseBoardPeriod(req.Param("period"), query.period))
        return Error(res, 400, "period must be all, week or day");
    if (req.HasParam("daily") && req.HasParam("period"))
        return Error(res, 400, "daily and period are two boards: ask for one");
    if (req.HasParam("daily")) {
        query.daily = req.Param("daily");
        // Turned into its date before the cache key is built, so "today" and that date ask for the
        // same page, and no page is held under a word whose meaning changes at midnight.
        if (query.daily == "today") query.daily = DailyDayOf(Now());
        if (!ValidDailyDay(query.daily)) return Error(res, 400, "daily must be a day (YYYY-MM-DD) or today");
    }
    if (req.HasParam("around")) {
        query.around = req.Param("around");
        if (!ValidBoardName(query.around))
            return Error(res, 400, std::string("around: ") + kNameRuleWords);
    }
    // Built from the checked query, after the limit was cut: limit=100 and limit=500 share one
    // page.
    const std::string key = BoardQueryKey(query);
    std::string body;
    if (gBoardCache.Find(key, body)) {
        res.status = 200;
        res.SetContent(body, "application/json");
        return;
    }
    WithStore(res, [&](cStore& store) {
        body = BoardQueryBody(store, query, Now());
        gBoardCache.Keep(key, body);
        res.status = 200;
        res.SetContent(body, "application/json");
    });
}

// A start for the game about to be played: the day's run (its day, its start
// and the token the run comes back with) or an ordinary game's token. The
// first day's start a key takes is its ranked attempt of that day.
void PostStart(const sHttpRequest& req, sHttpResponse& res, bool daily) {
    const int addressWait = gRate.Take("s " + req.client, gConfig->runsPerMinute);
    if (addressWait > 0) {
        res.SetHeader("Retry-After", std::to_string(addressWait));
        return Error(res, 429, "too many starts from this address; try again later");
    }
    std::string name;
    const std::string key = req.Header("X-Glowchain-Key");
    if (!ReadNameHeader(req, res, name)) return;
    if (!ValidBoardKey(key)) return Error(res, 400, "X-Glowchain-Key must be 32 to 128 hex digits");
    const std::string keyHash = Sha256Hex(NameKey(key));
    const int keyWait = gRate.Take("sk " + keyHash, gConfig->runsPerMinute);
    if (keyWait > 0) {
        res.SetHeader("Retry-After", std::to_string(keyWait));
        return Error(res, 429, "too many starts from this key; try again later");
    }
    // Answered once the batch it joins is committed: a start never goes out before it is on disk.
    const tHttpFinish finish = req.later();
    // The handler may return before the batch is committed, so the callback takes finish and daily
    // by value and fills a response of its own; the req and res passed to PostStart must not be
    // used in it. Each path through the callback must call finish exactly once, the failed one
    // included.
    GiveStartLater(keyHash, daily, Now(), [finish, daily](const sStartGiven& given, const std::string& error) {
        sHttpResponse res;
        if (!error.empty()) {
            StoreUnavailable(res, std::runtime_error(error));
            return finish(std::move(res));
        }
        json body = {{"token", given.token}, {"window_seconds", kLiveWindowSeconds}};
        if (daily) {
            body["day"] = given.day;
            body["start"] = given.state;
            body["ranked"] = given.ranked;
            std::int64_t midnight = 0;
            // Left out when the day cannot be read. A start answered an hour into its day gives
            // 86400 - 3600 = 82800.
            if (DailyDayStart(given.day, midnight)) body["day_left_seconds"] = midnight + 86400 - Now();
        }
        Reply(res, 200, body);
        finish(std::move(res));
    });
}
void PostDailyStart(const sHttpRequest& req, sHttpResponse& res) { PostStart(req, res, true); }
void PostLiveStart(const sHttpRequest& req, sHttpResponse& res) { PostStart(req, res, false); }

}  // namespace

// The table is built on the first call and the same one is handed out afterwards. PostRunCounted
// stands in it in place of PostRun, which alone would neither count nor log.
const std::vector<sHttpRoute>& BoardRoutes() {
    static const std::vector<sHttpRoute> routes = {
        {"POST", "/api/runs", PostRunCounted, "post_runs"},
        {"POST", "/api/daily/start", PostDailyStart, "daily_start"},
        {"POST", "/api/live/start", PostLiveStart, "live_start"},
        {"GET", "/api/runs/*", GetRun, "run"},
        {"GET", "/api/runs/*/replay", GetReplay, "replay"},
        {"GET", "/api/runs", GetRunsByName, "runs_by_name"},
        {"GET", "/api/board", GetBoard, "board"},
        {"GET", "/", GetPage, "page"},
        {"GET", "/runs/**", GetRunPage, "run_page"},
        {"GET", "/metrics", GetMetrics, "metrics"},
        {"GET", "/play", GetPlay, "play_start"},
        {"GET", "/play/", GetPlay, "play_start"},
        {"GET", "/play/**", GetWebFile, "play"},
    };
    return routes;
}

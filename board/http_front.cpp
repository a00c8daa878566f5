// The HTTP side on libmicrohttpd: epoll in a few threads, so an idle or slow
// connection costs a socket and a small fixed pool of memory, never a thread.
#include "board/http_front.h"

#include <fcntl.h>
#include <malloc.h>
#include <microhttpd.h>
#include <netdb.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "board/context.h"
#include "board/log.h"
#include "board/metrics.h"
#include "board/rate_limit.h"
#include "saves/board_identity.h"

namespace {

using tClock = std::chrono::steady_clock;

// Each limit and why: docs/board.md, "Facing the internet".
constexpr std::size_t kHeaderBlockMax = 16 * 1024;  // every header line together: 431
constexpr int kHeaderLinesMax = 100;                  // 431
constexpr std::size_t kRequestLineMax = 8 * 1024;     // 414
// A connection's whole memory pool: the head's limits above with room to spare;
// MHD itself answers 431 or 414 when a head does not fit.
constexpr std::size_t kConnectionMemory = 48 * 1024;
constexpr int kHeadSeconds = 10;   // from the connection or the last answer to a whole head
constexpr int kBodySeconds = 30;   // from the head to the whole body
constexpr unsigned kIdleSeconds = 5;  // no byte either way: closed (an idle keep-alive too)
// Request bodies held at once, in all: past it a body is answered 503 with
// Retry-After before any of it is read. With the connections' pools
// (kConnectionMemory each, --max-connections of them) this bounds what
// clients can make the board hold (docs/board-limits.md).
constexpr std::size_t kBodyBytesInFlight = 64u << 20;
constexpr int kBusyRetryAfterSeconds = 5;
// At a stop, the longest wait for answers given later.
constexpr int kLaterStopSeconds = 30;
// Bodies of this size and more are mapped and unmapped on their own, so that
// their memory goes back to the system as each request ends.
constexpr int kOwnMappingBytes = 128 * 1024;

std::atomic<std::size_t> gBodyBytes{0};
// The most held since memory was last given back.
std::atomic<std::size_t> gBodyBytesPeak{0};

// Takes n more bytes of the bodies' budget; false, taking none, past it.
bool TakeBodyBytes(std::size_t n) {
    std::size_t held = gBodyBytes.load();
    do {
        if (n > kBodyBytesInFlight || held > kBodyBytesInFlight - n) return false;
    } while (!gBodyBytes.compare_exchange_weak(held, held + n));
    std::size_t peak = gBodyBytesPeak.load();
    while (held + n > peak && !gBodyBytesPeak.compare_exchange_weak(peak, held + n)) {
    }
    return true;
}

struct sRequestState {
    std::string rawUri;
    sHttpRequest req;
    const sHttpRoute* route = nullptr;
    bool bodyTooLong = false;
    bool busy = false;         // the bodies' budget was spent: answered 503
    std::size_t reserved = 0;  // of the bodies' budget
    bool begun = false;
    // Answered later (sHttpRequest::later): the connection is suspended until
    // the finisher has put the answer here.
    bool later = false;
    sHttpResponse laterAnswer;
    tClock::time_point started = tClock::now();
    ~sRequestState();
};

// A connection as the front follows it: for the per-address cap and the
// whole-request deadlines that MHD's idle timeout does not give.
struct sConnection {
    int fd = -1;
    std::string addressKey;  // "" for a trusted proxy: not capped
    tClock::time_point deadline = tClock::time_point::max();
    // The request being read: freed with it, or with the connection should
    // libmicrohttpd refuse the head itself and never report the request done.
    sRequestState* request = nullptr;
};


const sBoardConfig* gFrontConfig = nullptr;
const std::vector<sHttpRoute>* gRoutes = nullptr;
MHD_Daemon* gDaemon = nullptr;

std::mutex gConnMutex;
std::unordered_set<sConnection*> gConnections;
std::unordered_map<std::string, int> gPerAddress;

// Connections suspended for an answer given later: the daemon may stop only
// once none is left.
std::mutex gLaterMutex;
std::condition_variable gLaterChanged;
int gLaterWaiting = 0;

std::thread gWatchdog;

// A request answered later is done once its answer went out (or its
// connection closed): only then may the daemon stop.
sRequestState::~sRequestState() {
    if (reserved > 0) gBodyBytes -= reserved;
    if (!later) return;
    MetricsAnswerWaiting(-1);
    std::lock_guard<std::mutex> lock(gLaterMutex);
    --gLaterWaiting;
    gLaterChanged.notify_all();
}
std::mutex gWatchMutex;
std::condition_variable gWatchWake;
bool gWatchStop = false;

std::string PeerAddress(const sockaddr* addr) {
    char text[INET6_ADDRSTRLEN] = {};
    if (!addr) return "";
    if (addr->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(addr)->sin_addr, text, sizeof text);
    else if (addr->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(addr)->sin6_addr, text, sizeof text);
    return NormalAddress(text);
}

bool IsTrustedProxy(const std::string& address) {
    for (const std::string& t : gFrontConfig->trustedProxies) {
        if (NormalAddress(t) == address) return true;
    }
    return false;
}

sConnection* ConnectionOf(MHD_Connection* c) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<sConnection*>(info->socket_context) : nullptr;
}

void SetDeadline(MHD_Connection* c, int seconds) {
    sConnection* conn = ConnectionOf(c);
    if (!conn) return;
    std::lock_guard<std::mutex> lock(gConnMutex);
    conn->deadline = seconds > 0 ? tClock::now() + std::chrono::seconds(seconds) : tClock::time_point::max();
}

// Beyond the caps a connection is refused at once: nothing else waits for it.
MHD_Result AcceptPolicy(void*, const sockaddr* addr, socklen_t) {
    const std::string peer = PeerAddress(addr);
    if (peer.empty() || IsTrustedProxy(peer)) return MHD_YES;
    std::lock_guard<std::mutex> lock(gConnMutex);
    auto found = gPerAddress.find(AddressKey(peer));
    return found != gPerAddress.end() && found->second >= gFrontConfig->connectionsPerAddress ? MHD_NO : MHD_YES;
}

void NotifyConnection(void*, MHD_Connection* c, void** socketContext, MHD_ConnectionNotificationCode code) {
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        auto* conn = new sConnection;
        const MHD_ConnectionInfo* fd = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
        const MHD_ConnectionInfo* addr = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        conn->fd = fd ? fd->connect_fd : -1;
        const std::string peer = PeerAddress(addr ? addr->client_addr : nullptr);
        if (!peer.empty() && !IsTrustedProxy(peer)) conn->addressKey = AddressKey(peer);
        conn->deadline = tClock::now() + std::chrono::seconds(kHeadSeconds);
        std::lock_guard<std::mutex> lock(gConnMutex);
        gConnections.insert(conn);
        if (!conn->addressKey.empty()) ++gPerAddress[conn->addressKey];
        *socketContext = conn;
        MetricsConnectionOpened();
    } else if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
        auto* conn = static_cast<sConnection*>(*socketContext);
        if (!conn) return;
        {
            std::lock_guard<std::mutex> lock(gConnMutex);
            gConnections.erase(conn);
            if (!conn->addressKey.empty() && --gPerAddress[conn->addressKey] <= 0) gPerAddress.erase(conn->addressKey);
        }
        delete conn->request;
        delete conn;
        *socketContext = nullptr;
        MetricsConnectionClosed();
    }
}

// A connection past its deadline is shut down; MHD sees it end and closes it.
// The socket stays open until MHD's close notice, which takes gConnMutex.
// After a flood of bodies, once most of them are gone, the heap's free
// memory goes back to the system.
void GiveMemoryBack() {
    const std::size_t peak = gBodyBytesPeak.load();
    if (peak < (8u << 20) || gBodyBytes.load() > peak / 4) return;
    gBodyBytesPeak = gBodyBytes.load();
    malloc_trim(0);
}

void Watchdog() {
    std::unique_lock<std::mutex> watch(gWatchMutex);
    while (!gWatchStop) {
        gWatchWake.wait_for(watch, std::chrono::milliseconds(250));
        GiveMemoryBack();
        const auto now = tClock::now();
        std::lock_guard<std::mutex> lock(gConnMutex);
        for (sConnection* conn : gConnections) {
            if (conn->fd >= 0 && conn->deadline <= now) {
                shutdown(conn->fd, SHUT_RDWR);
                conn->deadline = tClock::time_point::max();
            }
        }
    }
}

void* StartRequest(void*, const char* uri, MHD_Connection* c) {
    auto* state = new sRequestState;
    state->rawUri = uri ? uri : "";
    if (sConnection* conn = ConnectionOf(c)) {
        delete conn->request;
        conn->request = state;
    }
    return state;
}

void RequestDone(void*, MHD_Connection* c, void** requestContext, MHD_RequestTerminationCode) {
    auto* state = static_cast<sRequestState*>(*requestContext);
    sConnection* conn = ConnectionOf(c);
    if (conn && conn->request == state) conn->request = nullptr;
    delete state;
    *requestContext = nullptr;
    // The next request's head has its own time from here.
    SetDeadline(c, kHeadSeconds);
}

MHD_Result CollectHeader(void* cls, MHD_ValueKind, const char* key, size_t keySize, const char* value,
                         size_t valueSize) {
    static_cast<tHttpFields*>(cls)->emplace_back(std::string(key, keySize), value ? std::string(value, valueSize) : "");
    return MHD_YES;
}

MHD_Result Send(MHD_Connection* c, const sHttpResponse& res) {
    MHD_Response* response = nullptr;
    if (!res.file.empty()) {
        // Opened again here: only a regular file is sent, whatever the name became.
        const int fd = open(res.file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        struct stat st {};
        if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
            response = MHD_create_response_from_fd(static_cast<size_t>(st.st_size), fd);
        if (!response) {
            if (fd >= 0) close(fd);
            sHttpResponse missing;
            HttpError(missing, 404, "not found");
            return Send(c, missing);
        }
    } else {
        response = MHD_create_response_from_buffer(res.body.size(), const_cast<char*>(res.body.data()),
                                                   MHD_RESPMEM_MUST_COPY);
    }
    if (!response) return MHD_NO;
    if (!res.contentType.empty()) MHD_add_response_header(response, "Content-Type", res.contentType.c_str());
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    for (const auto& h : res.headers) MHD_add_response_header(response, h.first.c_str(), h.second.c_str());
    const MHD_Result queued = MHD_queue_response(c, static_cast<unsigned>(res.status), response);
    MHD_destroy_response(response);
    return queued;
}

// Every answer the board gives to a request it read, counted by its route.
MHD_Result Answer(MHD_Connection* c, const sRequestState& s, const sHttpResponse& res) {
    const double seconds = std::chrono::duration<double>(tClock::now() - s.started).count();
    MetricsHttpRequest(s.route && s.route->name ? s.route->name : "other", res.status, seconds);
    return Send(c, res);
}
MHD_Result Refuse(MHD_Connection* c, const sRequestState& s, int status, const std::string& message) {
    sHttpResponse res;
    HttpError(res, status, message);
    return Answer(c, s, res);
}

bool SameText(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The HTTP library's own lines (a request cut off, a bad length): a flood
// would write one a connection, so they go out as key=value lines, at most
// kLibraryLinesPerMinute a minute, with a count of those left out.
constexpr int kLibraryLinesPerMinute = 20;

void LibraryLog(void*, const char* format, va_list args) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    std::size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r')) text[--n] = '\0';
    static std::mutex mutex;
    static std::int64_t minute = 0;
    static int written = 0, dropped = 0;
    std::lock_guard<std::mutex> lock(mutex);
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr)) / 60;
    if (now != minute) {
        if (dropped) LogEvent("http_library_lines_left_out", {{"count", std::to_string(dropped)}});
        minute = now;
        written = dropped = 0;
    }
    if (written >= kLibraryLinesPerMinute) {
        ++dropped;
        return;
    }
    ++written;
    LogEvent("http_library", {{"message", text}});
}

// The head's checks that MHD leaves to its user: 0 when it passes, else the status.
int CheckHead(sRequestState& s, const std::string& method, const std::string& version, std::string& message) {
    sHttpRequest& req = s.req;
    std::size_t block = 0;
    int contentLengths = 0, transferEncodings = 0, ownTwice = 0;
    // The board's own headers name one key, one name, one start: given twice,
    // a proxy in front may keep the other one.
    static const char* const kOnce[] = {"X-Glowchain-Key", "X-Glowchain-Name", "X-Glowchain-Start", "Content-Type"};
    int seen[sizeof kOnce / sizeof kOnce[0]] = {};
    for (const auto& h : req.headers) {
        block += h.first.size() + h.second.size() + 4;
        if (SameText(h.first, "Content-Length")) ++contentLengths;
        if (SameText(h.first, "Transfer-Encoding")) ++transferEncodings;
        for (std::size_t i = 0; i < sizeof kOnce / sizeof kOnce[0]; ++i)
            if (SameText(h.first, kOnce[i]) && ++seen[i] > 1) ++ownTwice;
    }
    if (method.size() + s.rawUri.size() + version.size() + 4 > kRequestLineMax) {
        message = "the request line is longer than 8 KiB";
        return 414;
    }
    if (req.headers.size() > static_cast<std::size_t>(kHeaderLinesMax) || block > kHeaderBlockMax) {
        message = "the request's headers are more than 100 lines or 16 KiB";
        return 431;
    }
    // Two lengths, or a length and a chunked body, are read one way here and
    // another by a proxy in front: refused.
    if (contentLengths > 1 || transferEncodings > 1 || (contentLengths && transferEncodings) ||
        (transferEncodings && !SameText(req.Header("Transfer-Encoding"), "chunked"))) {
        message = "conflicting Content-Length or Transfer-Encoding";
        return 400;
    }
    if (ownTwice) {
        message = "a header given twice (X-Glowchain-Key, X-Glowchain-Name, X-Glowchain-Start or Content-Type)";
        return 400;
    }
    const std::size_t query = s.rawUri.find('?');
    const std::string rawPath = s.rawUri.substr(0, query);
    if (rawPath.empty() || rawPath[0] != '/' || !UnescapePath(rawPath, req.path) ||
        req.path.find('\0') != std::string::npos) {
        message = "bad path";
        return 400;
    }
    if (query != std::string::npos) ParseQuery(s.rawUri.substr(query + 1), req.query);
    return 0;
}

MHD_Result Access(void*, MHD_Connection* c, const char*, const char* method, const char* version,
                  const char* upload, size_t* uploadSize, void** requestContext) {
    auto* s = static_cast<sRequestState*>(*requestContext);
    if (!s) return MHD_NO;
    if (!s->begun) {
        s->begun = true;
        SetDeadline(c, kBodySeconds);
        sHttpRequest& req = s->req;
        MHD_get_connection_values_n(c, MHD_HEADER_KIND, CollectHeader, &req.headers);
        std::string message;
        if (const int status = CheckHead(*s, method, version, message)) return Refuse(c, *s, status, message);
        req.method = std::strcmp(method, "HEAD") == 0 ? "GET" : method;
        const MHD_ConnectionInfo* addr = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        std::string forwarded;
        for (const auto& h : req.headers) {
            if (SameText(h.first, "X-Forwarded-For")) forwarded += (forwarded.empty() ? "" : ",") + h.second;
        }
        req.peer = PeerAddress(addr ? addr->client_addr : nullptr);
        req.client = AddressKey(ForwardedClient(req.peer, forwarded, gFrontConfig->trustedProxies));
        s->route = FindRoute(*gRoutes, req);
        if (!s->route) return Refuse(c, *s, 404, "not found");
        // A body past the limit is refused on its stated length, before any of it is read.
        const std::string length = req.Header("Content-Length");
        if (!length.empty()) {
            char* end = nullptr;
            errno = 0;
            const unsigned long long n = std::strtoull(length.c_str(), &end, 10);
            if (errno || *end || length[0] < '0' || length[0] > '9') return Refuse(c, *s, 400, "bad Content-Length");
            if (n > kBoardReplayLimit) return Refuse(c, *s, 413, "a replay is at most 1 MiB");
            // The whole body's room is taken before a byte of it is read.
            if (n > 0 && !TakeBodyBytes(static_cast<std::size_t>(n))) {
                sHttpResponse busy;
                HttpError(busy, 503, "the board is busy; try again later");
                busy.SetHeader("Retry-After", std::to_string(kBusyRetryAfterSeconds));
                return Answer(c, *s, busy);
            }
            s->reserved = static_cast<std::size_t>(n);
            s->req.body.reserve(s->reserved);
        }
        return MHD_YES;
    }
    if (*uploadSize > 0) {
        const std::size_t size = s->req.body.size() + *uploadSize;
        if (size > kBoardReplayLimit) {
            s->bodyTooLong = true;
        } else if (!s->bodyTooLong && !s->busy) {
            // A body of no stated length (chunked) takes its room as it comes.
            if (size > s->reserved) {
                if (TakeBodyBytes(size - s->reserved))
                    s->reserved = size;
                else
                    s->busy = true;
            }
            if (!s->busy) s->req.body.append(upload, *uploadSize);
        }
        *uploadSize = 0;
        return MHD_YES;
    }
    SetDeadline(c, 0);
    if (s->bodyTooLong) return Refuse(c, *s, 413, "a replay is at most 1 MiB");
    if (s->busy) {
        s->req.body = std::string();
        sHttpResponse busy;
        HttpError(busy, 503, "the board is busy; try again later");
        busy.SetHeader("Retry-After", std::to_string(kBusyRetryAfterSeconds));
        return Answer(c, *s, busy);
    }
    // Back from waiting: the answer the route gave later.
    if (s->later) return Answer(c, *s, s->laterAnswer);
    s->req.later = [c, s] {
        s->later = true;
        {
            std::lock_guard<std::mutex> lock(gLaterMutex);
            ++gLaterWaiting;
        }
        MetricsAnswerWaiting(1);
        MHD_suspend_connection(c);
        return [c, s](sHttpResponse answer) {
            s->laterAnswer = std::move(answer);
            // Resumed, the connection comes back to Access with the answer
            // (MHD allows this before the handler that suspended it returns).
            MHD_resume_connection(c);
        };
    };
    sHttpResponse res;
    s->route->handle(s->req, res);
    if (s->later) return MHD_YES;
    return Answer(c, *s, res);
}

// Thousands of idle connections need as many descriptors.
void RaiseFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

bool StartHttpFront(const sBoardConfig& config, const std::vector<sHttpRoute>& routes) {
    // A fixed threshold: glibc's own moves up as mapped blocks are freed, and
    // bodies would then stay in the heap after a flood.
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
    gFrontConfig = &config;
    gRoutes = &routes;
    RaiseFileLimit();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(config.port);
    if (getaddrinfo(config.host.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
        LogEvent("cannot_listen", {{"address", config.host + ":" + port}});
        return false;
    }
    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ERROR_LOG | MHD_ALLOW_SUSPEND_RESUME;
    if (found->ai_family == AF_INET6) flags |= MHD_USE_IPv6;
    sockaddr_storage address{};
    std::memcpy(&address, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    {
        std::lock_guard<std::mutex> lock(gWatchMutex);
        gWatchStop = false;
    }
    gDaemon = MHD_start_daemon(
        flags, 0, AcceptPolicy, nullptr, Access, nullptr,
        MHD_OPTION_EXTERNAL_LOGGER, LibraryLog, nullptr,  // first, so that the library writes no line of its own
        MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&address),
        MHD_OPTION_THREAD_POOL_SIZE, static_cast<unsigned>(config.httpThreads > 0 ? config.httpThreads : 1),
        MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(config.maxConnections),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory,
        MHD_OPTION_CONNECTION_TIMEOUT, kIdleSeconds,
        MHD_OPTION_NOTIFY_CONNECTION, NotifyConnection, nullptr,
        MHD_OPTION_URI_LOG_CALLBACK, StartRequest, nullptr,
        MHD_OPTION_NOTIFY_COMPLETED, RequestDone, nullptr,
        MHD_OPTION_LISTEN_BACKLOG_SIZE, 1024u,
        MHD_OPTION_SIGPIPE_HANDLED_BY_APP, 1,
        MHD_OPTION_END);
    if (!gDaemon) {
        LogEvent("cannot_listen", {{"address", config.host + ":" + port}});
        return false;
    }
    gWatchdog = std::thread(Watchdog);
    LogEvent("listening", {{"address", config.host + ":" + port}, {"workers", std::to_string(config.workers)}});
    return true;
}

void StopHttpFront() {
    if (!gDaemon) return;
    // No new connection; each answer given later comes (a commit, bounded by
    // the store's own timeouts) before the daemon may stop.
    const MHD_socket listening = MHD_quiesce_daemon(gDaemon);
    if (listening != MHD_INVALID_SOCKET) close(listening);
    {
        std::unique_lock<std::mutex> lock(gLaterMutex);
        if (!gLaterChanged.wait_for(lock, std::chrono::seconds(kLaterStopSeconds), [] { return gLaterWaiting == 0; })) {
            // Stopping the daemon now would free connections still waited on: the process ends with them.
            LogEvent("stopped_with_answers_waiting", {{"count", std::to_string(gLaterWaiting)}});
            gDaemon = nullptr;
            return;
        }
    }
    MHD_stop_daemon(gDaemon);
    gDaemon = nullptr;
    {
        std::lock_guard<std::mutex> lock(gWatchMutex);
        gWatchStop = true;
    }
    gWatchWake.notify_all();
    if (gWatchdog.joinable()) gWatchdog.join();
}

/*
 * Counts what the board does and writes it out as Prometheus text. The recording functions can be
 * called from several threads: most change one shared record under its mutex, while the two live
 * gauges are atomics outside it. MetricsText adds two figures about pending runs, read from the
 * store at that moment, and then prints everything under the lock. A separate list of addresses,
 * kept under the same mutex, decides who may read the result. The counters live in memory, so they
 * start from zero with each process.
 */
#include "board/metrics.h"

#include <arpa/inet.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "board/store.h"

namespace {

// A histogram whose buckets are cumulative as they are counted, so printing needs no adding up.
// With the CPU bounds, 0.3 raises the buckets for 0.5 and above and leaves 0.1 and 0.25 alone; 50
// raises none of them and shows only in count and sum.
template <std::size_t N> struct sHistogram {
    std::array<double, N> bounds;
    std::array<long, N> counts{};  // observations at or under each bound
    long count = 0;
    double sum = 0;
    void Observe(double v) {
        // No early exit: each bound at or above v has to count it.
        for (std::size_t i = 0; i < N; ++i)
            if (v <= bounds[i]) ++counts[i];
        ++count;
        sum += v;
    }
};
using tCpuHistogram = sHistogram<9>;
using tHttpHistogram = sHistogram<11>;
// Templates to copy from: they carry the bounds with all counts at zero. The bounds must be in
// rising order and as many as the type's number, since a missing one would become a bound of 0.
const tCpuHistogram kCpuBuckets{{0.1, 0.25, 0.5, 1, 2, 5, 10, 20, 40}};
const tHttpHistogram kHttpBuckets{{0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10}};

// The front names a few routes; more than this many label sets is a fault there, not a reason to grow.
const std::size_t kMaxSeries = 512;

// The mutex guards everything else in here, the address list included. The two arrays are indexed
// by the enum values of an answer and a verdict.
struct sMetrics {
    std::mutex mutex;
    std::array<long, 4> received{};
    std::array<long, 3> checked{};
    tCpuHistogram cpu = kCpuBuckets;
    long storeErrors = 0;
    std::map<std::pair<std::string, int>, long> requests;
    std::map<std::string, tHttpHistogram> requestSeconds;
    std::set<std::string> allowed;
};
sMetrics gMetrics;
// Kept out of the mutex so that opening or closing a connection does not wait while the text is
// being written.
std::atomic<long> gOpenConnections{0};
std::atomic<long> gAnswersWaiting{0};

// Paired with the counters by position: the order here must follow the enum values used as
// indexes, or counts appear under the wrong label.
const char* const kAnswers[] = {"accepted", "again", "refused_request", "limited"};
const char* const kVerdicts[] = {"listed", "refused", "retried"};

// Escapes the three characters that would break a quoted label value. It works on one character at
// a time, so the backslashes it adds are not escaped again.
std::string Label(const std::string& v) {
    std::string out;
    for (char c : v) {
        if (c == '\\') out += "\\\\";
        else if (c == '"') out += "\\\"";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

// 17 significant digits let a double be read back exactly; 0.25 stays 0.25, while 0.1 prints as
// 0.10000000000000001.
std::string Number(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

void Head(std::string& out, const char* name, const char* type, const char* help) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

// Takes labels already escaped and without braces. With route="/x" the lines read
// _bucket{route="/x",le="0.5"} and _sum{route="/x"}; with none, the comma and the outer braces are
// dropped.
template <std::size_t N>
void Histogram(std::string& out, const char* name, const std::string& labels, const sHistogram<N>& h) {
    const std::string sep = labels.empty() ? "" : labels + ",";
    for (std::size_t i = 0; i < N; ++i)
        out += std::string(name) + "_bucket{" + sep + "le=\"" + Number(h.bounds[i]) + "\"} " +
               std::to_string(h.counts[i]) + "\n";
    // The total serves as the last bucket, because it also holds values above the highest bound.
    out += std::string(name) + "_bucket{" + sep + "le=\"+Inf\"} " + std::to_string(h.count) + "\n";
    const std::string braces = labels.empty() ? "" : "{" + labels + "}";
    out += std::string(name) + "_sum" + braces + " " + Number(h.sum) + "\n";
    out += std::string(name) + "_count" + braces + " " + std::to_string(h.count) + "\n";
}

}  // namespace

void MetricsRunReceived(eRunAnswer answer) {
    std::lock_guard<std::mutex> lock(gMetrics.mutex);
    ++gMetrics.received[static_cast<std::size_t>(answer)];
}

void MetricsRunChecked(eCheckVerdict verdict, double cpuSeconds) {
    std::lock_guard<std::mutex> lock(gMetrics.mutex);
    ++gMetrics.checked[static_cast<std::size_t>(verdict)];
    gMetrics.cpu.Observe(cpuSeconds);
}

void MetricsStoreError() {
    std::lock_guard<std::mutex> lock(gMetrics.mutex);
    ++gMetrics.storeErrors;
}

void MetricsHttpRequest(const std::string& route, int status, double seconds) {
    std::lock_guard<std::mutex> lock(gMetrics.mutex);
    auto found = gMetrics.requests.find({route, status});
    if (found == gMetrics.requests.end()) {
        // At the limit a new pair of route and status is dropped, its timing too, while known
        // pairs go on counting. This also bounds requestSeconds, which gains a route only after
        // its pair was accepted.
        if (gMetrics.requests.size() >= kMaxSeries) return;
        found = gMetrics.requests.emplace(std::make_pair(route, status), 0).first;
    }
    ++found->second;
    auto h = gMetrics.requestSeconds.find(route);
    if (h == gMetrics.requestSeconds.end()) h = gMetrics.requestSeconds.emplace(route, kHttpBuckets).first;
    h->second.Observe(seconds);
}

void MetricsConnectionOpened() { ++gOpenConnections; }
void MetricsConnectionClosed() { --gOpenConnections; }
void MetricsAnswerWaiting(int change) { gAnswersWaiting += change; }

std::string CanonicalAddress(const std::string& address) {
    unsigned char bytes[16];
    char text[INET6_ADDRSTRLEN];
    if (inet_pton(AF_INET, address.c_str(), bytes) == 1)
        return inet_ntop(AF_INET, bytes, text, sizeof text) ? text : "";
    if (inet_pton(AF_INET6, address.c_str(), bytes) != 1) return "";
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(bytes, mapped, 12) == 0) return inet_ntop(AF_INET, bytes + 12, text, sizeof text) ? text : "";
    return inet_ntop(AF_INET6, bytes, text, sizeof text) ? text : "";
}

bool MetricsAllowFrom(const std::string& address) {
    const std::string canonical = CanonicalAddress(address);
    if (canonical.empty()) return false;
    std::lock_guard<std::mutex> lock(gMetrics.mutex);
    gMetrics.allowed.insert(canonical);
    return true;
}

bool MetricsAllowed(const std::string& clientAddress, bool forwarded) {
    // Comes before the loopback test, so a forwarded request is refused even when its address is
    // loopback or on the list.
    if (forwarded) return false;
    const std::string a = CanonicalAddress(clientAddress);
    if (a.empty()) return false;
    if (a == "::1" || a.rfind("127.", 0) == 0) return true;
    std::lock_guard<std::mutex> lock(gMetrics.mutex);
    return gMetrics.allowed.count(a) > 0;
}

std::string MetricsText(cStore& store) {
    long pending = 0;
    std::int64_t oldest = 0;
    // The store is read before the mutex is taken. Otherwise recording threads would wait for the
    // query, and a metric recorded during it on this thread would lock the same mutex twice.
    store.Atomically(false, [&] {
        const std::vector<tRow> rows =
            store.Query("SELECT COUNT(*), MIN(submitted) FROM runs WHERE status = 'pending'", {});
        if (!rows.empty() && rows[0].size() == 2) {
            pending = rows[0][0].kind == sValue::kInt ? static_cast<long>(rows[0][0].number) : 0;
            // With no pending run MIN gives NULL, not a number, and oldest stays 0.
            oldest = rows[0][1].kind == sValue::kInt ? rows[0][1].number : 0;
        }
    });
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    // Zero when nothing waits or when the submission time lies ahead of this machine's clock. A
    // run submitted at 1000 and read at 1060 gives 60.
    const std::int64_t waited = pending > 0 && oldest > 0 && now > oldest ? now - oldest : 0;
    const long open = gOpenConnections.load();

    std::string out;
    // Held until the text is complete, so the counters and histograms all belong to one moment.
    std::lock_guard<std::mutex> lock(gMetrics.mutex);
    Head(out, "glowchain_board_runs_received_total", "counter", "Runs sent to the board, by its answer.");
    for (std::size_t i = 0; i < 4; ++i)
        out += std::string("glowchain_board_runs_received_total{answer=\"") + kAnswers[i] + "\"} " +
               std::to_string(gMetrics.received[i]) + "\n";
    Head(out, "glowchain_board_runs_checked_total", "counter", "Checks finished, by verdict.");
    for (std::size_t i = 0; i < 3; ++i)
        out += std::string("glowchain_board_runs_checked_total{verdict=\"") + kVerdicts[i] + "\"} " +
               std::to_string(gMetrics.checked[i]) + "\n";
    Head(out, "glowchain_board_pending_runs", "gauge", "Runs waiting for their check in the store.");
    out += "glowchain_board_pending_runs " + std::to_string(pending) + "\n";
    Head(out, "glowchain_board_oldest_pending_seconds", "gauge", "How long the oldest pending run has waited.");
    out += "glowchain_board_oldest_pending_seconds " + std::to_string(waited) + "\n";
    Head(out, "glowchain_board_check_cpu_seconds", "histogram", "CPU seconds a check took, by this process's workers.");
    Histogram(out, "glowchain_board_check_cpu_seconds", "", gMetrics.cpu);
    Head(out, "glowchain_board_http_requests_total", "counter", "HTTP requests answered, by route and status.");
    for (const auto& [key, count] : gMetrics.requests)
        out += "glowchain_board_http_requests_total{route=\"" + Label(key.first) + "\",status=\"" +
               std::to_string(key.second) + "\"} " + std::to_string(count) + "\n";
    Head(out, "glowchain_board_http_request_seconds", "histogram", "Seconds from a request's routing to its answer.");
    for (const auto& [route, h] : gMetrics.requestSeconds)
        Histogram(out, "glowchain_board_http_request_seconds", "route=\"" + Label(route) + "\"", h);
    Head(out, "glowchain_board_open_connections", "gauge", "HTTP connections open now.");
    out += "glowchain_board_open_connections " + std::to_string(open) + "\n";
    Head(out, "glowchain_board_answers_waiting", "gauge", "Requests waiting for their answer: starts waiting for their commit.");
    out += "glowchain_board_answers_waiting " + std::to_string(gAnswersWaiting.load()) + "\n";
    Head(out, "glowchain_board_store_errors_total", "counter", "Store calls that failed.");
    out += "glowchain_board_store_errors_total " + std::to_string(gMetrics.storeErrors) + "\n";
    return out;
}

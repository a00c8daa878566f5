#include "board/request.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <sstream>
#include <vector>

#include "io/hex.h"
#include "io/printable.h"
#include "io/whole_number.h"

namespace {

// Only printable ASCII of a checker's line, this much of it, goes into a stored reason.
constexpr std::size_t kReasonLimit = 160;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

}  // namespace

bool IsValidRunId(const std::string& id) {
    if (id.size() != kRunIdLength) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool ParseCount(const std::string& text, long max, long& value) {
    long long v = 0;
    if (!ParseWholeNumber(text, 0, max, v)) return false;
    value = static_cast<long>(v);
    return true;
}

bool ParseListen(const std::string& text, std::string& host, int& port) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string h = text.substr(0, colon);
    if (h.front() == '[') {
        if (h.size() < 3 || h.back() != ']') return false;
        h = h.substr(1, h.size() - 2);
    }
    long p = 0;
    if (!ParseCount(text.substr(colon + 1), 65535, p) || p < 1) return false;
    host = h;
    port = static_cast<int>(p);
    return true;
}

std::string Sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    return Hex(digest, size);
}

std::string RandomRunId() {
    unsigned char bytes[kRunIdLength / 2];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0) got += static_cast<std::size_t>(n);
    }
    return Hex(bytes, sizeof bytes);
}

sCheckOutcome ReadCheckOutcome(int status, bool timedOut, int signal, const std::string& out,
                               const std::string& err) {
    sCheckOutcome outcome;
    if (timedOut) {
        outcome.reason = "the check ran over its time";
        return outcome;
    }
    if (status < 0) {
        outcome.reason = "the check ended on signal " + std::to_string(signal);
        return outcome;
    }
    const std::vector<std::string> outLines = Lines(out);
    const std::vector<std::string> errLines = Lines(err);
    if (status == 0) {
        int level = 0, cleared = 0, rank = 0;
        long total = 0;
        char tail = 0;
        if (!outLines.empty() &&
            std::sscanf(outLines.back().c_str(), "result: level %d cleared %d total %ld rank %d%c", &level, &cleared,
                        &total, &rank, &tail) == 4 &&
            level >= 1 && cleared >= 0 && total >= 0) {
            outcome.listed = true;
            outcome.level = level;
            outcome.cleared = cleared;
            outcome.total = total;
        } else {
            outcome.reason = "the check gave no result";
        }
        return outcome;
    }
    if (status == 1) {
        for (const std::string& line : errLines)
            if (line.rfind("replay diverged at frame ", 0) == 0) {
                outcome.reason = PrintableAscii(line, kReasonLimit);
                return outcome;
            }
        outcome.reason = "replay diverged";
        return outcome;
    }
    if (status == 2) {
        for (const std::string& line : errLines) {
            if (line.find("recorded by glowchain") != std::string::npos ||
                line.find("recorded with other level files") != std::string::npos) {
                outcome.reason = "recorded with another version of the game";
                return outcome;
            }
        }
        // "replay FILE: why": the file is the board's own temporary name.
        for (const std::string& line : errLines) {
            const std::size_t colon = line.find(": ");
            if (line.rfind("replay ", 0) == 0 && colon != std::string::npos) {
                outcome.reason = "not a replay the game can play: " + PrintableAscii(line.substr(colon + 2), kReasonLimit);
                return outcome;
            }
        }
        outcome.reason = "not a replay the game can play";
        return outcome;
    }
    outcome.reason = "the check failed with status " + std::to_string(status);
    return outcome;
}

std::string HtmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

std::string UtcDate(std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

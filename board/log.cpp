/*
 * Builds one-line records and writes them to stderr. LogEvent has LogLine join the fields; LogLine
 * passes the event and the values, but not the keys, through Value for quoting. One mutex shared
 * by all callers keeps lines from different threads whole.
 */
#include "board/log.h"

#include <cstdio>
#include <mutex>

namespace {

std::string Value(const std::string& v) {
    // An empty value is not plain, so it prints as "" instead of leaving nothing after the '='.
    bool plain = !v.empty();
    for (unsigned char c : v)
        if (c <= ' ' || c == '"' || c == '=' || c == '\\' || c >= 0x7f) plain = false;
    if (plain) return v;
    std::string out = "\"";
    for (unsigned char c : v) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < ' ' || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            // Bytes from 0x80 up force the quotes but are copied unchanged, so UTF-8 text stays
            // readable.
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

std::string LogLine(const std::string& event, std::initializer_list<tLogField> fields) {
    std::string line = "glowchain-board: event=" + Value(event);
    for (const tLogField& f : fields) {
        line += ' ';
        line += f.first;
        line += '=';
        line += Value(f.second);
    }
    return line;
}

void LogEvent(const std::string& event, std::initializer_list<tLogField> fields) {
    const std::string line = LogLine(event, fields) + "\n";
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

std::string LogSeconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

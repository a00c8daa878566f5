/*
 * Turns a board's raw reply to a start into an sStartAnswer. ReadStartAnswer sorts out no reply,
 * then an HTTP error, then a bad body, and sets reached only at its end, so each early return
 * leaves it false with why filled in. StartUrl builds the address such a reply comes from.
 */
#include "net/start_answer.h"

#include <nlohmann/json.hpp>

#include "io/printable.h"
#include "saves/daily_start.h"

namespace {

// Exactly 32 characters, digits or lowercase a to f; an uppercase "A" fails.
bool ValidToken(const std::string& token) {
    if (token.size() != 32) return false;
    for (char c : token)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// A missing field and one that is not a string both give "", so callers need only one test.
std::string Text(const nlohmann::json& body, const char* field) {
    const auto found = body.find(field);
    return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

sStartAnswer ReadStartAnswer(bool daily, long status, const std::string& body, const std::string& why) {
    sStartAnswer a;
    a.daily = daily;
    if (status == 0) {
        a.why = why.empty() ? "no answer" : PrintableAscii(why, 200, true);
        return a;
    }
    // Only a short answer is read at all: a board's is a few hundred bytes.
    const nlohmann::json j = body.size() <= 4096 ? nlohmann::json::parse(body, nullptr, false) : nlohmann::json();
    if (status < 200 || status >= 300) {
        const std::string error = j.is_object() ? Text(j, "error") : std::string();
        a.why = "HTTP " + std::to_string(status) + (error.empty() ? "" : ": " + PrintableAscii(error, 200, true));
        return a;
    }
    // A body over 4096 bytes was left as null JSON and one that did not parse is discarded;
    // neither is an object, so both end here.
    if (!j.is_object() || !ValidToken(Text(j, "token"))) {
        a.why = "not a board's answer";
        return a;
    }
    a.start.token = Text(j, "token");
    if (daily) {
        a.start.day = Text(j, "day");
        const auto ranked = j.find("ranked");
        // By now the token and perhaps the day are filled in, so a caller must go by reached, not
        // by start being empty.
        if (!ValidDailyDay(a.start.day) || !ParseDailyStart(Text(j, "start"), a.start.state) || ranked == j.end() ||
            !ranked->is_boolean()) {
            a.why = "not a board's answer";
            return a;
        }
        a.start.ranked = ranked->get<bool>();
        const auto left = j.find("day_left_seconds");
        if (left != j.end() && left->is_number_integer()) {
            const long long seconds = left->get<long long>();
            // 86400 is kept as a whole day, while 86401 or -5 becomes 0, "not said".
            a.dayLeftSeconds = seconds > 0 && seconds <= 86400 ? static_cast<long>(seconds) : 0;
        }
    }
    a.reached = true;
    return a;
}

std::string StartUrl(const std::string& board, bool daily) {
    std::string base = board;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + (daily ? "/api/daily/start" : "/api/live/start");
}

/*
 * Turns a board's HTTP status and body into one of three outcomes for a run: sent, refused or
 * still waiting. The answer starts as kWaits, and only a 2xx with an id or a lasting 4xx moves it
 * on, so an unclear reply leaves the run waiting. Text taken from the body passes through
 * PrintableReason before it is returned.
 */
#include "net/board_answer.h"

#include <nlohmann/json.hpp>

#include "io/printable.h"

namespace {

std::string ErrorOf(const std::string& body) {
    if (body.size() > kBoardReplyLimit) return std::string();
    // With exceptions off, malformed JSON gives a discarded value, which is not an object and so
    // ends in the empty string.
    const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_object()) {
        const auto error = json.find("error");
        if (error != json.end() && error->is_string()) return error->get<std::string>();
    }
    return std::string();
}

}  // namespace

sBoardAnswer ReadBoardAnswer(long status, const std::string& body, long retryAfterS) {
    sBoardAnswer answer;
    const std::string error = PrintableReason(ErrorOf(body));
    if (status >= 200 && status < 300) {
        const nlohmann::json json =
            body.size() <= kBoardReplyLimit ? nlohmann::json::parse(body, nullptr, false) : nlohmann::json();
        if (json.is_object()) {
            const auto id = json.find("id");
            if (id != json.end() && id->is_string() && !id->get<std::string>().empty()) {
                answer.kind = sBoardAnswer::kSent;
                answer.id = PrintableReason(id->get<std::string>());
                return answer;
            }
        }
        // kind stays kWaits: a 200 from something that is not a board, such as a login page, must
        // not count as sent.
        answer.reason = "HTTP " + std::to_string(status) + " without a run id";
        return answer;
    }
    // Capped again: the prefix must not push a long error past the limit.
    const std::string why = PrintableReason("HTTP " + std::to_string(status) + (error.empty() ? "" : ": " + error));
    // 408 and 429 speak of timing, not of the run, so they can be tried again.
    if (status >= 400 && status < 500 && status != 408 && status != 429) {
        answer.kind = sBoardAnswer::kRefused;
        answer.reason = error.empty() ? why : error;
        return answer;
    }
    answer.reason = why;
    // Falls back to 60 s when the answer named no delay.
    if (status == 429) answer.retryAfterS = retryAfterS > 0 ? retryAfterS : 60;
    return answer;
}

std::string BoardErrorWords(const std::string& body) { return PrintableReason(ErrorOf(body)); }

// Strips trailing slashes so that none is doubled before the path.
std::string BoardRunsUrl(const std::string& board) {
    std::string base = board;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/api/runs";
}


std::string PrintableReason(const std::string& text) { return PrintableAscii(text, 200, true); }


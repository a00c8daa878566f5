// Feeds arbitrary answers to the reader of a world board's replies: the first
// two bytes pick the HTTP status, the rest is the body. Whatever comes, the
// game keeps a short printable reason and sends or refuses only as the status says;
// an answer to a start is taken only whole, with a state the generator can hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/start_answer.h"
#include "net/board_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const long status = 100 + (data[0] | (data[1] << 8)) % 500;
    const std::string body(reinterpret_cast<const char*>(data + 2), size - 2);
    const sBoardAnswer answer = ReadBoardAnswer(status, body, static_cast<long>(size % 7));
    const std::string& said = answer.kind == sBoardAnswer::kSent ? answer.id : answer.reason;
    if (said.size() > 200) std::abort();
    for (char c : said)
        if (c < 0x20 || c >= 0x7f) std::abort();
    if (answer.kind == sBoardAnswer::kSent && (status < 200 || status >= 300 || said.empty())) std::abort();
    if (answer.kind == sBoardAnswer::kRefused && (status < 400 || status >= 500 || status == 429)) std::abort();

    const bool daily = (data[1] & 0x80) != 0;
    const sStartAnswer start = ReadStartAnswer(daily, status, body, "");
    if (start.reached) {
        if (status < 200 || status >= 300 || start.start.token.size() != 32) std::abort();
        if (daily && (start.start.day.size() != 10 || !RestoreRandomState(start.start.state))) std::abort();
    } else {
        if (start.why.empty() || start.why.size() > 220) std::abort();
        for (char c : start.why)
            if (c < 0x20 || c >= 0x7f) std::abort();
    }
    return 0;
}

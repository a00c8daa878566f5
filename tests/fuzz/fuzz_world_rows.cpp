// Feeds arbitrary bytes to the world view's readers of a board's pages and
// lists of runs: whatever comes, no more rows than asked, names within the
// board's rule, and only printable text. The same bytes as every answer of a
// page's read: at most its three GETs, and a page reached or said why not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/world_read.h"
#include "net/world_rows.h"
#include "saves/board_identity.h"

namespace {

void Printable(const std::string& text, std::size_t most) {
    if (text.size() > most) std::abort();
    for (char c : text)
        if (c < 0x20 || c >= 0x7f) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::vector<sWorldRow> rows;
    int rank = -1;
    if (!ReadWorldBoard(body, rows, rank, 5) && (!rows.empty() || rank != 0)) std::abort();
    if (rows.size() > 5) std::abort();
    for (const sWorldRow& row : rows) {
        if (!ValidBoardName(row.name)) std::abort();
        Printable(row.id, 32);
    }
    std::vector<sWorldRun> runs;
    if (!ReadWorldRuns(body, runs, 3) && !runs.empty()) std::abort();
    if (runs.size() > 3) std::abort();
    for (const sWorldRun& run : runs) {
        if (run.status != "pending" && run.status != "listed" && run.status != "refused") std::abort();
        Printable(run.reason, 160);
        Printable(run.id, 32);
    }
    sWorldAsk ask;
    ask.board = "http://127.0.0.1:8090";
    ask.name = "Ada L.";
    sWorldRead read;
    BeginWorldRead(read, ask);
    std::string path;
    std::size_t limit = 0;
    int gets = 0;
    while (NextWorldPath(read, path, limit)) {
        if (++gets > 3 || limit != kWorldReplyLimit) std::abort();
        TakeWorldReply(read, 200, body, std::string());
    }
    const sWorldPage& page = read.page;
    if (page.reached != page.reason.empty()) std::abort();
    if (page.top.size() > kWorldTopRows || page.around.size() > 5 || page.latest.size() > kWorldLatestRuns) std::abort();
    return 0;
}

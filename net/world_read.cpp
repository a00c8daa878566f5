/*
 * Steps through the GETs of one read as a small state machine that does no networking. After
 * BeginWorldRead the caller alternates NextWorldPath, which names the next GET, with
 * TakeWorldReply, which stores the answer and moves the step on. A page with a name takes three
 * GETs, one without a name takes one, and a replay takes one. The read ends when done is set, by
 * success or by the first failure.
 */
#include "net/world_read.h"

#include "io/hex.h"
#include "net/board_answer.h"
#include "saves/board_identity.h"

namespace {

// The order matters, since TakeWorldReply goes on by adding one. kReplay is both the replay's own
// step and the mark that a page has all its lists.
enum eStep { kTop, kAround, kLatest, kReplay };

// Lists already read stay in the page, so reached has to be looked at before them.
void Fail(sWorldRead& read, const std::string& why) {
    read.page.reached = false;
    read.page.reason = why;
    read.done = true;
}

}  // namespace

void BeginWorldRead(sWorldRead& read, const sWorldAsk& ask) {
    read = sWorldRead();
    read.page.ask = ask;
    if (ask.replayId.empty()) return;
    read.step = kReplay;
    // The id goes into a path: only the board's own shape.
    if (!IsWorldRunId(ask.replayId)) Fail(read, "not a run of the board");
}

// Changes nothing in read: called twice without a reply between, it gives the same path again.
bool NextWorldPath(const sWorldRead& read, std::string& path, std::size_t& limit) {
    if (read.done) return false;
    const sWorldAsk& ask = read.page.ask;
    // The day's run is asked for by the board's own today.
    const std::string period = ask.period == eWorldPeriod::kDaily ? std::string("&daily=today")
                                                                  : std::string("&period=") + WorldPeriodName(ask.period);
    limit = kWorldReplyLimit;
    switch (read.step) {
    case kTop:
        path = "/api/board?limit=" + std::to_string(kWorldTopRows) + period;
        return true;
    case kAround:
        path = "/api/board?around=" + QueryValue(ask.name) + period;
        return true;
    case kLatest:
        path = "/api/runs?name=" + QueryValue(ask.name);
        return true;
    default:
        path = "/api/runs/" + ask.replayId + "/replay";
        limit = kBoardReplayLimit;
        return true;
    }
}

void TakeWorldReply(sWorldRead& read, int status, std::string body, const std::string& failure) {
    if (read.done) return;
    if (status == 0) return Fail(read, failure);
    // Only 200 will do; a 204 ends the read with "it answered 204".
    if (status != 200) {
        // A replay refused is said in the board's words (a day's runs while the day lasts).
        const std::string words = read.step == kReplay ? BoardErrorWords(body) : std::string();
        return Fail(read, words.empty() ? "it answered " + std::to_string(status) : words);
    }
    sWorldPage& page = read.page;
    // The top list's rank is dropped here; page.rank is filled by the kAround answer.
    int unused = 0;
    switch (read.step) {
    case kTop:
        if (!ReadWorldBoard(body, page.top, unused, kWorldTopRows)) return Fail(read, "its answer is not a board");
        break;
    case kAround:
        if (!ReadWorldBoard(body, page.around, page.rank, 5)) return Fail(read, "its answer is not a board");
        break;
    case kLatest:
        if (!ReadWorldRuns(body, page.latest, kWorldLatestRuns))
            return Fail(read, "its answer is not a list of runs");
        break;
    default:
        // Checked here as well, so the bound on page.replay does not rest on the caller keeping to
        // limit.
        if (body.size() > kBoardReplayLimit) return Fail(read, "its replay is over 1 MiB");
        page.replay = std::move(body);
        page.reached = true;
        read.done = true;
        return;
    }
    // With a name the step goes 0, 1, 2 and 3, where the page is complete. Without one it goes
    // from 0 to 1 and is then set straight to 3.
    ++read.step;
    // Without a name only the top is read.
    if (read.step == kAround && page.ask.name.empty()) read.step = kReplay;
    if (read.step == kReplay) {
        page.reached = true;
        page.reason.clear();
        read.done = true;
    }
}

// Slashes at the end of the address are dropped because each path starts with its own.
std::string WorldUrl(const std::string& board, const std::string& path) {
    std::string url = board;
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url + path;
}

// What the world view shows of a board: plain records, filled by the reader
// on the desktop's network thread and drawn by the game. No network here.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// kDaily: the board's day's run of today, in place of a period.
enum class eWorldPeriod { kAll, kWeek, kDay, kDaily };
constexpr int kWorldPeriods = 4;
constexpr int kWorldTopRows = 10;
constexpr int kWorldLatestRuns = 5;
// The board answers in pages of at most 100 runs: a few hundred bytes each.
constexpr std::size_t kWorldReplyLimit = 64 * 1024;

// "all", "week", "day": as the board names them; "daily" for the day's run.
inline const char* WorldPeriodName(eWorldPeriod period) {
    return period == eWorldPeriod::kWeek    ? "week"
           : period == eWorldPeriod::kDay   ? "day"
           : period == eWorldPeriod::kDaily ? "daily"
                                            : "all";
}

struct sWorldRow {
    int rank = 0;
    std::string name;
    long total = 0;
    int level = 0;
    std::string id;
};

// One of the player's runs as the board has it.
struct sWorldRun {
    std::string id;
    std::string status;  // "pending", "listed", "refused"
    std::string reason;  // refused: the board's words
    int rank = 0;        // listed
    long total = 0;      // listed
};

struct sWorldAsk {
    std::string board;  // its address; "" when none is set
    std::string name;   // "" when the player has none yet
    eWorldPeriod period = eWorldPeriod::kAll;
    unsigned serial = 0;
    std::string replayId;  // set: the replay of this run is read instead of a page
    // The player's key for this board, sent with a replay's read: a day's runs
    // are watched, while the day lasts, only by keys that made its attempt.
    std::string key;
};

struct sWorldPage {
    sWorldAsk ask;
    bool reached = false;
    std::string reason;  // not reached: why
    std::vector<sWorldRow> top;
    std::vector<sWorldRow> around;
    int rank = 0;  // the name's rank in the period; 0 without a listed run
    std::vector<sWorldRun> latest;
    std::string replay;  // the replay asked for, at most kBoardReplayLimit bytes
};

// A run id as a board gives them: 16 lowercase hex digits (it goes into a path).
inline bool IsWorldRunId(const std::string& id) {
    if (id.size() != 16) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// The answers of GET /api/board and GET /api/runs?name=: false for anything
// that is not such an answer. Names outside the board's rule, and rows past
// the counts the view shows, are left out.
bool ReadWorldBoard(const std::string& body, std::vector<sWorldRow>& rows, int& rank, std::size_t most);
bool ReadWorldRuns(const std::string& body, std::vector<sWorldRun>& runs, std::size_t most);

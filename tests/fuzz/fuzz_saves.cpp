// Feeds arbitrary bytes to the readers of the player's files, the score table
// and the settings: both as bytes and through the file on disk, with the move
// aside of a damaged one (one input in fifty). A table that reads must write back to the same bytes
// up to order, and read again to the same rows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "saves/course.h"
#include "saves/outbox.h"
#include "saves/scores.h"
#include "saves/settings.h"
#include "tests/support/files.h"

static std::string gFolder;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gFolder = TempDir() + "/glowchain";
    return 0;
}

static bool SameRows(const ScoreTable& a, const ScoreTable& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FormatScoreTable({a[i]}) != FormatScoreTable({b[i]})) return false;
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    ScoreTable table;
    if (ParseScoreTable(bytes, table) == PlayerFileRead::kOk) {
        if (table.size() > static_cast<size_t>(kScoreTableRows)) std::abort();
        ScoreTable again;
        if (ParseScoreTable(FormatScoreTable(table), again) != PlayerFileRead::kOk || !SameRows(table, again))
            std::abort();
        for (size_t i = 1; i < table.size(); ++i)
            if (RanksAbove(table[i], table[i - 1])) std::abort();
        for (const sScoreRow& row : table)
            if (row.id.empty() || row.id.find_first_not_of("0123456789-") != std::string::npos) std::abort();
        std::vector<std::string> left;
        InsertScore(table, table.empty() ? sScoreRow() : table.back(), left);
    } else if (!table.empty()) {
        std::abort();
    }

    sSettings settings;
    if (ParseSettings(bytes, settings) == PlayerFileRead::kOk) {
        if (settings.volume < 0 || settings.volume > kVolumeSteps) std::abort();
        sSettings again;
        if (ParseSettings(FormatSettings(settings), again) != PlayerFileRead::kOk || again.volume != settings.volume ||
            again.muted != settings.muted || again.board != settings.board || again.name != settings.name)
            std::abort();
        if (!settings.board.empty() && !ValidBoardUrl(settings.board)) std::abort();
        // Keys and buttons read back as they were; no key is Escape.
        if (again.keys != settings.keys || again.pad != settings.pad || again.music != settings.music ||
            again.effects != settings.effects || again.motionReduced != settings.motionReduced ||
            again.shapeKeep != settings.shapeKeep || again.demoWait != settings.demoWait)
            std::abort();
        for (int key : settings.keys)
            if (!BindableKey(key)) std::abort();
    }

    // A run's course (the ghost's, from a check): within its bounds, in time
    // order, and read back the same from what it writes.
    sCourse course;
    if (ReadCourse(bytes, course)) {
        if (course.points.size() > kReplayMaxFrames) std::abort();
        for (size_t i = 1; i < course.points.size(); ++i)
            if (course.points[i].ms < course.points[i - 1].ms) std::abort();
        sCourse again;
        if (!ReadCourse(WriteCourse(course), again) || again.points.size() != course.points.size()) std::abort();
        for (size_t i = 0; i < course.points.size(); ++i)
            if (again.points[i].ms != course.points[i].ms || again.points[i].total != course.points[i].total ||
                again.points[i].level != course.points[i].level)
                std::abort();
        std::size_t cursor = course.points.size() + 7;
        if (!course.points.empty() && CourseAt(course, course.points.back().ms, cursor) != &course.points.back())
            std::abort();
    } else if (!course.points.empty()) {
        std::abort();
    }

    // A queued run: what reads must be sendable, and write back the same.
    std::string name, replay, token;
    if (ParseRunEntry(bytes, name, replay, token) == PlayerFileRead::kOk) {
        if (!ValidBoardName(name) || replay.empty() || replay.size() > kBoardReplayLimit) std::abort();
        if (!token.empty() && token.size() != 32) std::abort();
        // Written again, it reads back as the same entry (a file edited elsewhere
        // may end its first line with CR LF; ours never does).
        std::string name2, replay2, token2;
        if (ParseRunEntry(FormatRunEntry(name, replay, token), name2, replay2, token2) != PlayerFileRead::kOk ||
            name2 != name || replay2 != replay || token2 != token)
            std::abort();
    }

    // Through the files: whatever they hold, a result is recorded or refused
    // and the table left readable or untouched. Every write is flushed to disk,
    // so only one input in fifty goes this way (always the first: a single
    // input run again takes it).
    static unsigned count = 0;
    if (count++ % 50 != 0) return 0;
    std::error_code ec;
    WriteFile(gFolder + "/scores.txt", bytes);
    WriteFile(gFolder + "/settings.txt", bytes);
    std::ostringstream log;
    sScoreFile file = LoadScoreFile(gFolder, log);
    sScoreRow row;
    row.date = "2026-12-14T13:57:50Z";
    row.id = "1-1";
    sScoreOutcome outcome = RecordScore(gFolder, row, log);
    if (outcome.saved != file.usable) std::abort();
    bool usable = false;
    LoadSettingsFile(gFolder, usable, log);
    // The same bytes as a queued run and as the player's key: read or refused, never sent broken.
    std::filesystem::create_directories(gFolder + "/outbox", ec);
    WriteFile(gFolder + "/outbox/1-1", bytes);
    WriteFile(gFolder + "/" + kKeyFileName, bytes);
    for (const std::string& id : WaitingRuns(gFolder)) {
        if (ReadWaitingRun(gFolder, id, name, replay) == PlayerFileRead::kOk && !ValidBoardName(name)) std::abort();
    }
    std::string key;
    if (LoadOrMakeBoardKey(gFolder, key, log) && !ValidBoardKey(key)) std::abort();
    // The same bytes as a refused run and as its reason: a refusal read back is a name and one line.
    std::filesystem::create_directories(gFolder + "/outbox/refused", ec);
    WriteFile(gFolder + "/outbox/refused/2-1", bytes);
    WriteFile(gFolder + "/outbox/refused/2-1.reason", bytes);
    std::string refusedName, reason;
    if (NewestRefusal(gFolder, refusedName, reason) &&
        (!ValidBoardName(refusedName) || reason.empty() || reason.find('\n') != std::string::npos))
        std::abort();
    std::filesystem::remove_all(gFolder, ec);
    return 0;
}

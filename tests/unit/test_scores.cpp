// The score table and the settings: their formats, ranking, and the files on
// disk with every way they can be found broken, two writers and killed writers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "game/world.h"
#include "io/file_in.h"
#include "saves/scores.h"
#include "saves/settings.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace {

// Runs the score table and the settings through their text formats in memory, then through real
// files in temporary folders. Row builds results whose id follows from the total, so a test can
// work out which ids should have left the table. The file tests go through the same load, record
// and save calls each time, then compare the returned outcome, the log text and the folder's
// listing. Forked children play other games, writing at once or being killed, and the parent reads
// the table only after waiting for them.
sScoreRow Row(int total, int cleared = 0, const std::string& id = "") {
    sScoreRow row;
    row.total = total;
    row.cleared = cleared;
    row.level = cleared + 1;
    row.seconds = 300;
    row.date = "2026-12-14T13:57:50Z";
    // The sign is dropped to keep the id well formed, so Row(20) and Row(-20) share one. A table
    // refuses the same id twice; rows of equal total need an explicit id.
    row.id = id.empty() ? "20261214135750-" + std::to_string(total < 0 ? -total : total) : id;
    return row;
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted before tests compare or index them.
    std::sort(names.begin(), names.end());
    return names;
}

// The fields are total, levels cleared, level reached, seconds, date and id. The rows are in rank
// order and in the exact form the writer uses, so formatting the parsed table gives these bytes
// back.
const char kGoodTable[] =
    "glowchain scores 1\n"
    "5200 2 3 301 2026-12-14T13:57:50Z 20261214135750-77\n"
    "900 0 1 12 2026-12-14T14:02:11Z 20261214140211-78\n";

TEST(ScoreTable, ReadsWhatItWritesAndKeepsRankOrder) {
    ScoreTable table;
    ASSERT_EQ(ParseScoreTable(kGoodTable, table), PlayerFileRead::kOk);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].total, 5200);
    EXPECT_EQ(table[0].cleared, 2);
    EXPECT_EQ(table[0].level, 3);
    EXPECT_EQ(table[0].seconds, 301);
    EXPECT_EQ(table[1].id, "20261214140211-78");
    EXPECT_EQ(FormatScoreTable(table), kGoodTable);

    // Edited out of order by hand: read in rank order.
    ASSERT_EQ(ParseScoreTable("glowchain scores 1\n1 0 1 1 2026-12-14T13:57:50Z 1-1\n"
                              "7 0 1 1 2026-12-14T13:57:50Z 1-2\n",
                              table),
              PlayerFileRead::kOk);
    EXPECT_EQ(table[0].total, 7);
    // Windows line ends, an empty table.
    EXPECT_EQ(ParseScoreTable("glowchain scores 1\r\n900 0 1 12 2026-12-14T14:02:11Z 9-9\r\n", table),
              PlayerFileRead::kOk);
    EXPECT_EQ(ParseScoreTable("glowchain scores 1\n", table), PlayerFileRead::kOk);
    // The table still held a row from the parse before, so parsing replaces the contents and does
    // not add to them.
    EXPECT_TRUE(table.empty());
}

TEST(ScoreTable, TellsDamagedFromNewer) {
    const std::string row = "900 0 1 12 2026-12-14T14:02:11Z 20261214140211-78\n";
    std::string eleven = "glowchain scores 1\n";
    // Totals and ids are all different, so the number of rows is the only thing wrong.
    for (int i = 0; i < 11; ++i) eleven += std::to_string(i) + " 0 1 1 2026-12-14T14:02:11Z 1-" + std::to_string(i) + "\n";
    struct Case {
        const char* what;
        std::string bytes;
        PlayerFileRead want;
    } cases[] = {
        {"empty", "", PlayerFileRead::kDamaged},
        {"no header", row, PlayerFileRead::kDamaged},
        {"cut in the middle of a line", std::string(kGoodTable).substr(0, 60), PlayerFileRead::kDamaged},
        {"header cut", "glowchain scor", PlayerFileRead::kDamaged},
        {"binary", std::string("\x7f" "ELF\0\1\2\3\n", 9), PlayerFileRead::kDamaged},
        {"version 0", "glowchain scores 0\n", PlayerFileRead::kDamaged},
        {"version not a number", "glowchain scores x\n", PlayerFileRead::kDamaged},
        {"newer", "glowchain scores 2\nwhatever comes in version 2\n", PlayerFileRead::kNewer},
        {"much newer", "glowchain scores 917\n", PlayerFileRead::kNewer},
        {"huge total", "glowchain scores 1\n99999999999999999999 0 1 12 2026-12-14T14:02:11Z 1-1\n",
         PlayerFileRead::kDamaged},
        {"total above int", "glowchain scores 1\n2147483648 0 1 12 2026-12-14T14:02:11Z 1-1\n", PlayerFileRead::kDamaged},
        {"negative count", "glowchain scores 1\n5 -1 1 12 2026-12-14T14:02:11Z 1-1\n", PlayerFileRead::kDamaged},
        {"missing field", "glowchain scores 1\n5 0 1 2026-12-14T14:02:11Z 1-1\n", PlayerFileRead::kDamaged},
        {"extra field", "glowchain scores 1\n5 0 1 1 2026-12-14T14:02:11Z 1-1 x\n", PlayerFileRead::kDamaged},
        {"double space", "glowchain scores 1\n5  0 1 1 2026-12-14T14:02:11Z 1-1\n", PlayerFileRead::kDamaged},
        {"bad date", "glowchain scores 1\n5 0 1 1 2026-12-14 14:02:11 1-1\n", PlayerFileRead::kDamaged},
        {"id that could name a path", "glowchain scores 1\n5 0 1 1 2026-12-14T14:02:11Z ../x\n", PlayerFileRead::kDamaged},
        {"same id twice", "glowchain scores 1\n5 0 1 1 2026-12-14T14:02:11Z 1-1\n6 0 1 1 2026-12-14T14:02:11Z 1-1\n",
         PlayerFileRead::kDamaged},
        {"eleven rows", eleven, PlayerFileRead::kDamaged},
        {"blank line", std::string(kGoodTable) + "\n", PlayerFileRead::kDamaged},
    };
    for (const Case& c : cases) {
        ScoreTable table;
        EXPECT_EQ(ParseScoreTable(c.bytes, table), c.want) << c.what;
        // No rows come out of a refused file, not even the good ones before the bad line, as in
        // the case of the repeated id.
        EXPECT_TRUE(table.empty()) << c.what;
    }
}

TEST(ScoreTable, RanksByTotalThenClearedAndKeepsTen) {
    ScoreTable table;
    std::vector<std::string> left;
    EXPECT_EQ(InsertScore(table, Row(100, 1), left), 1);
    EXPECT_EQ(InsertScore(table, Row(300, 0), left), 1);
    EXPECT_EQ(InsertScore(table, Row(100, 2, "a-1"), left), 2);  // more levels cleared
    EXPECT_EQ(InsertScore(table, Row(100, 1, "a-2"), left), 4);  // an equal result ranks below the older
    // Asks for a rank without inserting. Four rows are at least as good as 100 with one level
    // cleared, so a new one would come fifth.
    EXPECT_EQ(RankIn(table, 100, 1), 5);
    EXPECT_EQ(RankIn(table, 301, 0), 1);
    EXPECT_TRUE(left.empty());
    // Totals 50 down to 45 fill places five to ten, and nothing has to leave yet.
    for (int i = 0; i < 6; ++i) InsertScore(table, Row(50 - i), left);
    ASSERT_EQ(table.size(), 10u);
    EXPECT_TRUE(left.empty());
    EXPECT_EQ(RankIn(table, 45, 0), 0);  // equal to the tenth: below it, out
    // A better one pushes the tenth out; a worse one never enters.
    EXPECT_EQ(InsertScore(table, Row(60), left), 5);
    EXPECT_EQ(left, std::vector<std::string>{Row(45).id});
    left.clear();
    EXPECT_EQ(InsertScore(table, Row(-20), left), 0);
    // A result that never enters is reported as left too, so a caller can drop its files in the
    // same way as those of a row pushed out.
    EXPECT_EQ(left, std::vector<std::string>{Row(-20).id});
    // Asks only that no row outranks the one before it, because equal results may stand next to
    // each other.
    for (size_t i = 1; i < table.size(); ++i) EXPECT_FALSE(RanksAbove(table[i], table[i - 1]));
}

TEST(ScoreTable, IdsAndDatesAreUtc) {
    EXPECT_EQ(ScoreDate(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(ScoreDate(1797256670), "2026-12-14T13:57:50Z");
    EXPECT_EQ(ScoreRowId(1797256670, 4242), "20261214135750-4242");
}

class ScoreFile : public testing::Test {
protected:
    // The folder itself does not exist yet, so the first record has to create it.
    void SetUp() override { folder = TempDir() + "/glowchain"; }
    std::string Path() const { return folder + "/scores.txt"; }
    std::string folder;
    // Collects every line the calls report during one test, so an empty log means nothing was
    // reported.
    std::ostringstream log;
};

TEST_F(ScoreFile, RecordsIntoANewFolderAndReportsWhatLeft) {
    sScoreOutcome first = RecordScore(folder, Row(10), log);
    EXPECT_TRUE(first.saved);
    EXPECT_EQ(first.id, Row(10).id);
    EXPECT_EQ(first.rank, 1);
    EXPECT_EQ(log.str(), "");
    std::vector<std::string> gone;
    // Each total, 11 to 21, beats all before it and takes first place. With the 10 already there
    // that makes twelve results, so the two lowest have to leave.
    for (int i = 1; i <= 11; ++i) {
        sScoreOutcome o = RecordScore(folder, Row(10 + i), log);
        EXPECT_EQ(o.rank, 1);
        gone.insert(gone.end(), o.leftIds.begin(), o.leftIds.end());
    }
    EXPECT_EQ(gone, (std::vector<std::string>{Row(10).id, Row(11).id}));
    sScoreFile file = LoadScoreFile(folder, log);
    EXPECT_TRUE(file.usable);
    ASSERT_EQ(file.table.size(), 10u);
    EXPECT_EQ(file.table.front().total, 21);
    // Only the table and its lock: no temporary file stays behind.
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"scores.txt", "scores.txt.lock"}));
    EXPECT_EQ(log.str(), "");
}

// Each broken table: a line, the old bytes kept where the rules say, and the
// game's result saved only where that loses nothing.
TEST_F(ScoreFile, BrokenTablesAreMovedAsideOrLeftAlone) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* line;
        bool movedAside;
    } cases[] = {
        {"empty", "", "was damaged or unreadable; moved to ", true},
        {"cut", std::string(kGoodTable).substr(0, 60), "was damaged or unreadable; moved to ", true},
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), "was damaged or unreadable; moved to ", true},
        {"huge number", "glowchain scores 1\n123456789012345678901234567890 0 1 1 2026-12-14T14:02:11Z 1-1\n",
         "was damaged or unreadable; moved to ", true},
        {"too large", std::string(100000, 'x'), "was damaged or unreadable; moved to ", true},
        {"newer", "glowchain scores 2\n1 2 3\n", "is from a newer version of the game; left alone", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case keeps the listing below free of an earlier case's files.
        folder = TempDir() + "/glowchain";
        WriteFile(Path(), c.bytes);
        log.str("");
        sScoreFile file = LoadScoreFile(folder, log);
        EXPECT_NE(log.str().find(c.line), std::string::npos) << log.str();
        // Once the damaged bytes are safely under another name, a new table can be started; a
        // newer version's table stays in place and blocks saving.
        EXPECT_EQ(file.usable, c.movedAside);
        EXPECT_TRUE(file.table.empty());
        sScoreOutcome o = RecordScore(folder, Row(7), log);
        EXPECT_EQ(o.saved, c.movedAside);
        std::vector<std::string> names = Entries(folder);
        if (c.movedAside) {
            ASSERT_EQ(names.size(), 3u);
            // In sorted order the table comes first, then the damaged copy, then the lock, so the
            // copy is at index 1.
            EXPECT_EQ(names[1].rfind("scores.txt.damaged-", 0), 0u) << names[1];
            EXPECT_EQ(ReadWholeFile(folder + "/" + names[1]), c.bytes);
            EXPECT_EQ(o.rank, 1);
        } else {
            EXPECT_EQ(ReadWholeFile(Path()), c.bytes);
            EXPECT_EQ(o.rank, 0);
            // The log covers both the load and the record, so neither of them may have moved the
            // newer table.
            EXPECT_EQ(log.str().find("moved"), std::string::npos);
        }
    }
}

TEST_F(ScoreFile, AFolderOrFifoInItsPlaceIsNotReadNorReplaced) {
    // Makes a directory where the table file should be.
    fs::create_directories(Path());
    EXPECT_FALSE(LoadScoreFile(folder, log).usable);
    EXPECT_FALSE(RecordScore(folder, Row(5), log).saved);
    EXPECT_TRUE(fs::is_directory(Path()));
    EXPECT_NE(log.str().find("is not a regular file"), std::string::npos) << log.str();

    folder = TempDir() + "/glowchain";
    fs::create_directories(folder);
    // Opening a pipe for reading normally waits until someone opens it for writing, so a careless
    // open would hang the test here.
    ASSERT_EQ(mkfifo(Path().c_str(), 0600), 0);
    EXPECT_FALSE(RecordScore(folder, Row(5), log).saved);  // returns: no wait for a writer
    EXPECT_TRUE(fs::is_fifo(Path()));
}

TEST_F(ScoreFile, AnUnwritableFolderKeepsTheOldTable) {
    WriteFile(Path(), kGoodTable);
    // The folder can still be read and entered, but no file can be created in it.
    ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
    // Root writes anyway; the immutable flag stops root too.
    bool immutable = geteuid() == 0 && system(("chattr +i '" + folder + "' 2>/dev/null").c_str()) == 0;
    if (geteuid() == 0 && !immutable) GTEST_SKIP() << "cannot make a folder unwritable for root here";
    sScoreOutcome o = RecordScore(folder, Row(99999), log);
    if (immutable) {
        // The flag is cleared before the checks, since while it is set not even root could change
        // or remove the folder.
        EXPECT_EQ(system(("chattr -i '" + folder + "'").c_str()), 0);
    }
    chmod(folder.c_str(), 0700);
    EXPECT_FALSE(o.saved);
    EXPECT_EQ(o.rank, 0);
    EXPECT_EQ(ReadWholeFile(Path()), kGoodTable);
    EXPECT_NE(log.str().find("not saved"), std::string::npos) << log.str();
}

// Two games ending at once: every result lands in the table.
TEST_F(ScoreFile, TwoWritersAtOnceBothLand) {
    for (int round = 0; round < 5; ++round) {
        folder = TempDir() + "/glowchain";
        pid_t children[2];
        for (int c = 0; c < 2; ++c) {
            children[c] = fork();
            if (children[c] == 0) {
                std::ostringstream quiet;
                bool ok = true;
                // The call stands left of && so that it runs even after an earlier failure, and
                // one failure still stays in ok.
                for (int i = 0; i < 5; ++i) ok = RecordScore(folder, Row(100 * c + i), quiet).saved && ok;
                // Leaves without running the test framework's cleanup or flushing output buffers
                // copied from the parent.
                _exit(ok ? 0 : 1);
            }
        }
        for (pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        sScoreFile file = LoadScoreFile(folder, log);
        // The two children write totals 0 to 4 and 100 to 104, ten results for ten places, so a
        // single lost update shows as a shorter table.
        EXPECT_EQ(file.table.size(), 10u) << "round " << round;
    }
}

// Files named after rows (each row's replay) are kept and removed while the
// table is still locked: two games ending together leave one file per row.
TEST_F(ScoreFile, FilesBesideTheRowsChangeUnderTheLock) {
    for (int round = 0; round < 5; ++round) {
        folder = TempDir() + "/glowchain";
        const std::string beside = folder + "/replays";
        fs::create_directories(beside);
        pid_t children[2];
        for (int c = 0; c < 2; ++c) {
            children[c] = fork();
            if (children[c] == 0) {
                bool ok = true;
                // RecordScore calls this while it holds the table's lock, which keeps the files
                // and the rows in step between two processes.
                auto keep = [&](const sScoreOutcome& saved) {
                    // Nobody else can take the lock at this point.
                    int fd = ::open((Path() + ".lock").c_str(), O_RDWR | O_CLOEXEC);
                    // A flock belongs to the opened file, not to the process, so this second open
                    // is refused even though the same process holds the lock. EWOULDBLOCK tells a
                    // held lock from any other error.
                    ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK && ok;
                    if (fd >= 0) ::close(fd);
                    if (saved.rank > 0) std::ofstream(beside + "/" + saved.id) << "replay";
                    // The list may name the new result itself when it did not rank; no file was
                    // written for it then, and the unlink simply finds nothing.
                    for (const std::string& id : saved.leftIds) ::unlink((beside + "/" + id).c_str());
                };
                std::ostringstream quiet;
                for (int i = 0; i < 12; ++i) {
                    // Both children produce some of the same totals, such as 3 and 10, so the
                    // child's number goes into the id to keep the rows apart. With 24 results for
                    // ten places, rows both enter and leave.
                    const sScoreRow row = Row((i * 7 + c * 3) % 20, 0, std::to_string(c) + "-" + std::to_string(i));
                    // The call is finished before ok is read on the right, so a failure the
                    // callback noted is not lost.
                    ok = RecordScore(folder, row, quiet, keep).saved && ok;
                }
                _exit(ok ? 0 : 1);
            }
        }
        for (pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        sScoreFile file = LoadScoreFile(folder, log);
        std::vector<std::string> ids;
        for (const sScoreRow& row : file.table) ids.push_back(row.id);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(file.table.size(), 10u) << "round " << round;
        // Both lists are sorted, so this finds a file without a row as well as a row without its
        // file.
        EXPECT_EQ(Entries(beside), ids) << "round " << round;
    }
}

// The table after n results of totals 0, 1, 2, ... recorded by KillWriter.
std::string TableAfter(int n) {
    // Builds the table in memory by the same inserts, so the file can be compared byte for byte.
    // After 12 results it holds totals 11 down to 2.
    ScoreTable table;
    std::vector<std::string> left;
    for (int i = 0; i < n; ++i) InsertScore(table, Row(i, 0, "7-" + std::to_string(i)), left);
    return FormatScoreTable(table);
}

// A writer killed at any moment leaves the old table or the new one, whole.
TEST_F(ScoreFile, SigkillWhileWritingNeverTearsTheTable) {
    const int kKills = 250;
    // The fixed seed repeats the same waits on every run, though where each kill lands still
    // depends on the system's timing.
    std::mt19937 rng(20261214);
    int next = 0;  // results in the table so far
    int torn = 0, moved = 0, written = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const int from = next;
        pid_t child = fork();
        if (child == 0) {
            std::ostringstream quiet;
            // Never ends by itself; each child continues from the first total not yet in the table
            // until it is killed.
            for (int i = from;; ++i) RecordScore(folder, Row(i, 0, "7-" + std::to_string(i)), quiet);
        }
        // Waits from 0 to 19999 microseconds, so kills fall at different points of a write.
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
        ::kill(child, SIGKILL);
        // Once this returns the child is gone, so no write can be under way while the file is
        // read.
        waitpid(child, nullptr, 0);

        std::string bytes;
        FileInResult read = ReadFileIn(Path(), 1 << 16, bytes);
        ScoreTable table;
        // A missing file is fine only until some table has been seen; after that it counts as
        // torn.
        if (read == FileInResult::kMissing && next == 0) continue;
        if (read != FileInResult::kOk || ParseScoreTable(bytes, table) != PlayerFileRead::kOk) {
            ++torn;
            continue;
        }
        // Old or new: the table of some number of results, never fewer than before.
        int n = table.empty() ? 0 : table.front().total + 1;
        // Totals rise by one from 0, so the best row tells how many results went in: a best total
        // of 11 means 12. Fewer than before means results were lost, and other bytes mean the
        // table is not one the writer could have made.
        if (n < next || bytes != TableAfter(n)) {
            ++torn;
            continue;
        }
        written += n - next;
        next = n;
    }
    std::ostringstream quiet;
    // The kernel drops a dead process's flock, so the last killed writer cannot keep this record
    // from going through.
    sScoreOutcome last = RecordScore(folder, Row(next, 0, "7-" + std::to_string(next)), quiet);
    EXPECT_TRUE(last.saved);
    // A table found broken by a later writer would have been moved aside under such a name, so
    // this also catches damage that the loop did not see.
    for (const std::string& name : Entries(folder)) moved += name.find("damaged") != std::string::npos;
    std::cout << "kill test: " << kKills << " kills, " << written << " tables written between them, " << torn
              << " torn, " << moved << " moved aside\n";
    RecordProperty("kills", kKills);
    RecordProperty("torn", torn);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(moved, 0);
    // If each child died before its first write the checks above would pass without testing
    // anything.
    EXPECT_GT(written, 0);
    // What the killed writers left half-made is gone after the next write.
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"scores.txt", "scores.txt.lock"}));
}

TEST(Settings, ReadWriteAndBadValues) {
    sSettings s;
    EXPECT_EQ(s.volume, 10);
    EXPECT_FALSE(s.muted);
    s.volume = 3;
    s.muted = true;
    EXPECT_EQ(FormatSettings(s), "glowchain settings 1\nvolume 3\nmuted yes\n");
    sSettings back;
    ASSERT_EQ(ParseSettings(FormatSettings(s), back), PlayerFileRead::kOk);
    EXPECT_EQ(back.volume, 3);
    EXPECT_TRUE(back.muted);
    // Muting gives zero but leaves the volume of 3 in place, so unmuting below brings back 3 / 10
    // = 0.3.
    EXPECT_FLOAT_EQ(MasterVolume(back), 0.0f);
    back.muted = false;
    EXPECT_FLOAT_EQ(MasterVolume(back), 0.3f);

    // Names this version does not know are skipped.
    sSettings other;
    EXPECT_EQ(ParseSettings("glowchain settings 1\nvolume 10\ngamma 2\n", other), PlayerFileRead::kOk);
    EXPECT_EQ(other.volume, 10);
    for (const char* bad : {"", "glowchain settings 1\nvolume 11\n", "glowchain settings 1\nvolume -1\n",
                            "glowchain settings 1\nvolume\n", "glowchain settings 1\nmuted maybe\n",
                            "glowchain settings 1\nvolume 5"}) {
        // Starts from a value that is not the default, to show that a refused file leaves the
        // settings untouched. The last case has a good value but no line end, and counts as cut
        // off.
        sSettings keep;
        keep.volume = 4;
        EXPECT_EQ(ParseSettings(bad, keep), PlayerFileRead::kDamaged) << bad;
        EXPECT_EQ(keep.volume, 4) << bad;
    }
    // A volume of 11 would be damage in version 1; the version is judged first, so the line is not
    // held against the file.
    EXPECT_EQ(ParseSettings("glowchain settings 2\nvolume 11\n", other), PlayerFileRead::kNewer);

    // The demo is on unless the file turns it off; only "off" is written.
    EXPECT_TRUE(other.demo);
    sSettings noDemo;
    ASSERT_EQ(ParseSettings("glowchain settings 1\ndemo no\n", noDemo), PlayerFileRead::kOk);
    EXPECT_FALSE(noDemo.demo);
    EXPECT_EQ(FormatSettings(noDemo), "glowchain settings 1\nvolume 10\nmuted no\ndemo no\n");
    // The setting goes in as off, so the line itself has to turn it on.
    ASSERT_EQ(ParseSettings("glowchain settings 1\ndemo yes\n", noDemo), PlayerFileRead::kOk);
    EXPECT_TRUE(noDemo.demo);
    EXPECT_EQ(ParseSettings("glowchain settings 1\ndemo off\n", noDemo), PlayerFileRead::kDamaged);
}

TEST(Settings, SavedAndLoadedFromTheFolder) {
    const std::string folder = TempDir() + "/config/glowchain";
    std::ostringstream log;
    // Starts false so that the check below shows the load set it; a missing file still leaves
    // saving allowed.
    bool usable = false;
    EXPECT_EQ(LoadSettingsFile(folder, usable, log).volume, 10);
    EXPECT_TRUE(usable);
    sSettings s;
    s.volume = 6;
    ASSERT_TRUE(SaveSettingsFile(folder, s, log));
    EXPECT_EQ(LoadSettingsFile(folder, usable, log).volume, 6);
    // Without the header line the file is damaged whatever its values are, and the load falls back
    // to the defaults.
    WriteFile(folder + "/settings.txt", "volume 99\n");
    EXPECT_EQ(LoadSettingsFile(folder, usable, log).volume, 10);
    EXPECT_TRUE(usable);
    EXPECT_NE(log.str().find("settings: " + folder + "/settings.txt was damaged"), std::string::npos) << log.str();
    // Moved aside, not yet rewritten; the lock stays.
    const std::vector<std::string> entries = Entries(folder);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].rfind("settings.txt.damaged-", 0), 0u) << entries[0];
    EXPECT_EQ(entries[1], "settings.txt.lock");
}

// A save goes over the file as it is then: another game, maybe of a later
// version, may have written it since this one started.
TEST(Settings, ASaveKeepsWhatALaterVersionWrote) {
    const std::string folder = TempDir() + "/config/glowchain";
    const std::string path = folder + "/settings.txt";
    std::ostringstream log;
    sSettings s;
    s.volume = 4;
    // Names this version does not know are kept, in their order.
    WriteFile(path, "glowchain settings 1\nvolume 9\ngamma 2.2\nmuted yes\nlanguage eo\n");
    ASSERT_TRUE(SaveSettingsFile(folder, s, log));
    // The names this version knows come first with the values being saved, so "muted no" replaces
    // the file's yes. The unknown lines follow them.
    EXPECT_EQ(ReadWholeFile(path), "glowchain settings 1\nvolume 4\nmuted no\ngamma 2.2\nlanguage eo\n");
    // A file of a newer version is left as it is, and the save says so.
    const std::string newer = "glowchain settings 2\nvolume 3\n";
    WriteFile(path, newer);
    EXPECT_FALSE(SaveSettingsFile(folder, s, log));
    EXPECT_EQ(ReadWholeFile(path), newer);
    EXPECT_NE(log.str().find("settings: " + path), std::string::npos) << log.str();
    // What a game killed while saving left beside it goes.
    WriteFile(path, "glowchain settings 1\nvolume 9\n");
    // Has the form of a temporary file that was never renamed into place.
    WriteFile(path + ".new-31337", "glowchain sett");
    ASSERT_TRUE(SaveSettingsFile(folder, s, log));
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"settings.txt", "settings.txt.lock"}));
}

// The game's total: the scores at every level advance plus the current level's above zero.
TEST(GameTotal, AddsTheClearedLevelsAndThePositiveCurrentScore) {
    sGameWorld w;
    // Each goal is held against the score of its own level, not against the sum: 210 is enough for
    // the second.
    w.levelGoals = {100, 200, 300};
    w.levelFolders = {"a/", "b/", "c/"};
    EXPECT_EQ(w.GameTotal(), 0);
    EXPECT_EQ(w.LevelReached(), 1);
    w.score = -335;
    EXPECT_EQ(w.GameTotal(), 0);
    w.score = 130;
    EXPECT_FALSE(w.UpdateLevelProgress());
    EXPECT_EQ(w.LevelsCleared(), 1);
    // The 130 was added to the cleared levels and the current score began again at zero; otherwise
    // this would be 260.
    EXPECT_EQ(w.GameTotal(), 130);
    w.score = 50;
    // 130 from the cleared level and 50 from the one being played.
    EXPECT_EQ(w.GameTotal(), 180);
    w.score = 210;
    w.UpdateLevelProgress();
    w.score = 305;
    EXPECT_TRUE(w.UpdateLevelProgress());  // the last level: the score stays, counted once
    EXPECT_EQ(w.GameTotal(), 130 + 210 + 305);
    EXPECT_EQ(w.LevelsCleared(), 3);
    // With three levels cleared the level reached stays at the last one and does not go on to 4.
    EXPECT_EQ(w.LevelReached(), 3);
}

}  // namespace

// The score table on disk with every way it can be found broken, two writers
// and killed writers.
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

#include "io/file_in.h"
#include "saves/scores.h"
#include "tests/support/files.h"
#include "tests/unit/score_rows.h"

namespace fs = std::filesystem;

namespace {

// Exercises LoadScoreFile and RecordScore on real folders that are new, damaged, unwritable,
// shared by two processes or left behind by a killed writer. The fixture names a folder but does
// not create it, and tests that loop point folder at another temporary place each round, with
// Path() following along. Results are judged by what is on disk and by the lines in log. Forked
// children cannot hand memory back to the test, so they write to a stream of their own and report
// through their exit status.
class ScoreFile : public testing::Test {
protected:
    void SetUp() override { folder = TempDir() + "/glowchain"; }
    std::string Path() const { return folder + "/scores.txt"; }
    std::string folder;
    std::ostringstream log;
};

// Twelve results with totals 10 to 21 arrive in rising order, so each one ranks first. The table
// holds ten: the eleventh result pushes out 10 and the twelfth pushes out 11, which are the two
// ids collected in gone.
TEST_F(ScoreFile, RecordsIntoANewFolderAndReportsWhatLeft) {
    sScoreOutcome first = RecordScore(folder, Row(10), log);
    EXPECT_TRUE(first.saved);
    EXPECT_EQ(first.id, Row(10).id);
    EXPECT_EQ(first.rank, 1);
    EXPECT_EQ(log.str(), "");
    std::vector<std::string> gone;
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
    EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"scores.txt", "scores.txt.lock"}));
    EXPECT_EQ(log.str(), "");
}

// Each broken table: a line, the old bytes kept where the rules say, and the
// game's result saved only where that loses nothing.
TEST_F(ScoreFile, BrokenTablesAreMovedAsideOrLeftAlone) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* line;
        // Doubles as the expected value of usable and of saved: a table that was moved aside
        // leaves room for a new one, while one left alone must not be written over.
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
        folder = TempDir() + "/glowchain";
        WriteFile(Path(), c.bytes);
        // The stream is shared by all cases, so a line left from the case before could satisfy the
        // search below.
        log.str("");
        sScoreFile file = LoadScoreFile(folder, log);
        EXPECT_NE(log.str().find(c.line), std::string::npos) << log.str();
        EXPECT_EQ(file.usable, c.movedAside);
        EXPECT_TRUE(file.table.empty());
        sScoreOutcome o = RecordScore(folder, Row(7), log);
        EXPECT_EQ(o.saved, c.movedAside);
        std::vector<std::string> names = FolderNames(folder);
        if (c.movedAside) {
            // The new table, the old bytes and the lock. The damaged copy is at index 1 because
            // its suffix sorts between the bare name and the one ending in .lock.
            ASSERT_EQ(names.size(), 3u);
            EXPECT_EQ(names[1].rfind("scores.txt.damaged-", 0), 0u) << names[1];
            EXPECT_EQ(ReadWholeFile(folder + "/" + names[1]), c.bytes);
            EXPECT_EQ(o.rank, 1);
        } else {
            EXPECT_EQ(ReadWholeFile(Path()), c.bytes);
            EXPECT_EQ(o.rank, 0);
            EXPECT_EQ(log.str().find("moved"), std::string::npos);
        }
    }
}

TEST_F(ScoreFile, AFolderOrFifoInItsPlaceIsNotReadNorReplaced) {
    fs::create_directories(Path());
    EXPECT_FALSE(LoadScoreFile(folder, log).usable);
    EXPECT_FALSE(RecordScore(folder, Row(5), log).saved);
    EXPECT_TRUE(fs::is_directory(Path()));
    EXPECT_NE(log.str().find("is not a regular file"), std::string::npos) << log.str();

    // A new folder is needed because mkfifo fails on a path that already exists, and the directory
    // made above is still there.
    folder = TempDir() + "/glowchain";
    fs::create_directories(folder);
    ASSERT_EQ(mkfifo(Path().c_str(), 0600), 0);
    EXPECT_FALSE(RecordScore(folder, Row(5), log).saved);  // returns: no wait for a writer
    EXPECT_TRUE(fs::is_fifo(Path()));
}

TEST_F(ScoreFile, AnUnwritableFolderKeepsTheOldTable) {
    WriteFile(Path(), kGoodTable);
    // Without write permission on the folder no file can be created or renamed in it, though the
    // table itself could still be opened for writing. The byte comparison below would notice that
    // too.
    ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
    // Root writes anyway; the immutable flag stops root too.
    bool immutable = geteuid() == 0 && system(("chattr +i '" + folder + "' 2>/dev/null").c_str()) == 0;
    if (geteuid() == 0 && !immutable) GTEST_SKIP() << "cannot make a folder unwritable for root here";
    // This total would rank first in the good table, so a rank of 0 can only come from the failed
    // save.
    sScoreOutcome o = RecordScore(folder, Row(99999), log);
    // The flag has to go before the chmod below, which fails on an immutable folder, as would
    // removing the folder later.
    if (immutable) {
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
                // The call stands left of && ok so that every result is still recorded after one
                // has failed. Totals are 0 to 4 from one child and 100 to 104 from the other: ten
                // in all, which just fills the table, so a lost update shows as a missing row.
                for (int i = 0; i < 5; ++i) ok = RecordScore(folder, Row(100 * c + i), quiet).saved && ok;
                // _exit skips the exit handlers and buffered output that the child copied from the
                // test process.
                _exit(ok ? 0 : 1);
            }
        }
        for (pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        sScoreFile file = LoadScoreFile(folder, log);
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
                // RecordScore calls this with its outcome while it still holds the lock, so the
                // files change in the same order as the table.
                auto keep = [&](const sScoreOutcome& saved) {
                    // Nobody else can take the lock at this point.
                    int fd = ::open((Path() + ".lock").c_str(), O_RDWR | O_CLOEXEC);
                    // flock locks belong to the opened file, so this second open conflicts even
                    // with the lock its own process holds. LOCK_NB matters: a blocking call here
                    // would wait forever for the lock its own caller holds.
                    ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK && ok;
                    if (fd >= 0) ::close(fd);
                    if (saved.rank > 0) std::ofstream(beside + "/" + saved.id) << "replay";
                    for (const std::string& id : saved.leftIds) ::unlink((beside + "/" + id).c_str());
                };
                std::ostringstream quiet;
                for (int i = 0; i < 12; ++i) {
                    // The two children share some totals, such as 3, 10 and 17, so the ids are
                    // built from child and step to keep the file names distinct. The 24 results
                    // compete for ten places, which makes rows leave often.
                    const sScoreRow row = Row((i * 7 + c * 3) % 20, 0, std::to_string(c) + "-" + std::to_string(i));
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
        // Equal lists rule out both a leftover file for a row that left and a missing file for a
        // row that stayed.
        EXPECT_EQ(FolderNames(beside), ids) << "round " << round;
    }
}

// The table after n results of totals 0, 1, 2, ... recorded by KillWriter.
std::string TableAfter(int n) {
    ScoreTable table;
    std::vector<std::string> left;
    // Totals and ids must match those KillWriter's child records, or whole tables would be counted
    // as torn.
    for (int i = 0; i < n; ++i) InsertScore(table, Row(i, 0, "7-" + std::to_string(i)), left);
    return FormatScoreTable(table);
}

// A writer killed at any moment leaves the old table or the new one, whole.
TEST_F(ScoreFile, SigkillWhileWritingNeverTearsTheTable) {
    const int kKills = 250;
    std::mt19937 rng(20261214);
    int next = 0;  // results in the table so far
    int torn = 0, moved = 0, written = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const int from = next;
        pid_t child = fork();
        if (child == 0) {
            std::ostringstream quiet;
            // Never returns; the child ends only by the signal. It carries on from the number of
            // results already in the table.
            for (int i = from;; ++i) RecordScore(folder, Row(i, 0, "7-" + std::to_string(i)), quiet);
        }
        // Up to 20 ms, so some kills come before the first write and others after many. The seed
        // repeats the delays, not the scheduling.
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
        ::kill(child, SIGKILL);
        // Once the child is reaped nothing can write any more, so the read below sees a settled
        // file.
        waitpid(child, nullptr, 0);

        std::string bytes;
        FileInResult read = ReadFileIn(Path(), 1 << 16, bytes);
        ScoreTable table;
        if (read == FileInResult::kMissing && next == 0) continue;
        if (read != FileInResult::kOk || ParseScoreTable(bytes, table) != PlayerFileRead::kOk) {
            ++torn;
            continue;
        }
        // Old or new: the table of some number of results, never fewer than before.
        int n = table.empty() ? 0 : table.front().total + 1;
        if (n < next || bytes != TableAfter(n)) {
            ++torn;
            continue;
        }
        written += n - next;
        next = n;
    }
    std::ostringstream quiet;
    // This write also shows that a lock held by a killed process does not stay behind, since it
    // has to take the same lock.
    sScoreOutcome last = RecordScore(folder, Row(next, 0, "7-" + std::to_string(next)), quiet);
    EXPECT_TRUE(last.saved);
    for (const std::string& name : FolderNames(folder)) moved += name.find("damaged") != std::string::npos;
    std::cout << "kill test: " << kKills << " kills, " << written << " tables written between them, " << torn
              << " torn, " << moved << " moved aside\n";
    RecordProperty("kills", kKills);
    RecordProperty("torn", torn);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(moved, 0);
    // Guards against an empty success in which every kill came before a single write.
    EXPECT_GT(written, 0);
    // What the killed writers left half-made is gone after the next write.
    EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"scores.txt", "scores.txt.lock"}));
}

}  // namespace

// The queue of runs waiting for the world board among the player's files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "net/board_client.h"
#include "saves/outbox.h"
#include "tests/support/files.h"

TEST(BoardQueue, RunsAreQueuedReadAndLeaveOnlyWhenTakenOrRefused) {
    const std::string data = TempDir() + "/data/glowchain";
    std::ostringstream log;
    const std::string replay("GLOWREPLAY\0\x01\xff\nbinary", 21);
    ASSERT_TRUE(QueueRun(data, "20261214135750-42", "Ada", replay, log)) << log.str();
    ASSERT_TRUE(QueueRun(data, "20261214135700-7", "Bob", "x", log)) << log.str();
    // Refused before anything is written: what the board would not take, or a name that is a path.
    EXPECT_FALSE(QueueRun(data, "../escape", "Ada", replay, log));
    EXPECT_FALSE(QueueRun(data, "1-1", "a/b", replay, log));
    EXPECT_FALSE(QueueRun(data, "1-2", "Ada", "", log));
    EXPECT_FALSE(QueueRun(data, "1-3", "Ada", std::string(kBoardReplayLimit + 1, 'r'), log));
    EXPECT_NE(log.str().find("more than a board takes"), std::string::npos) << log.str();
    // A half-written run of a game killed while queueing is swept, never sent.
    WriteFile(data + "/outbox/20261214135750-42.new-999", "glowchain ru");
    EXPECT_EQ(WaitingRuns(data), (std::vector<std::string>{"20261214135700-7", "20261214135750-42"}));
    EXPECT_EQ(FolderNames(data + "/outbox"), (std::vector<std::string>{"20261214135700-7", "20261214135750-42"}));
    struct stat st{};
    ASSERT_EQ(::stat((data + "/outbox/20261214135750-42").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::string name, back, token = "kept";
    ASSERT_EQ(ReadWaitingRun(data, "20261214135750-42", name, back, token), PlayerFileRead::kOk);
    EXPECT_EQ(name, "Ada");
    EXPECT_EQ(back, replay);
    EXPECT_EQ(token, "");
    RemoveWaitingRun(data, "20261214135750-42");
    // A live run keeps its start's token in the queue; a token that is none is not written.
    const std::string start = "00112233445566778899aabbccddeeff";
    ASSERT_TRUE(QueueRun(data, "20261214135800-1", "Ada", replay, log, start)) << log.str();
    EXPECT_FALSE(QueueRun(data, "20261214135800-2", "Ada", replay, log, "../../x"));
    ASSERT_EQ(ReadWaitingRun(data, "20261214135800-1", name, back, token), PlayerFileRead::kOk);
    EXPECT_EQ(token, start);
    EXPECT_EQ(back, replay);
    RemoveWaitingRun(data, "20261214135800-1");
    RefuseWaitingRun(data, "20261214135700-7", "name held by another key");
    EXPECT_TRUE(WaitingRuns(data).empty());
    EXPECT_EQ(ReadWholeFile(data + "/outbox/refused/20261214135700-7.reason"), "name held by another key\n");
    EXPECT_EQ(ReadWholeFile(data + "/outbox/refused/20261214135700-7"), FormatRunEntry("Bob", "x"));
}

TEST(BoardQueue, DamagedEntriesAreTellable) {
    struct Case {
        std::string bytes;
        PlayerFileRead read;
    };
    const Case cases[] = {
        {FormatRunEntry("Ada", "r"), PlayerFileRead::kOk},
        {"", PlayerFileRead::kDamaged},
        {"glowchain run 1", PlayerFileRead::kDamaged},
        {"glowchain run 1\nname Ada", PlayerFileRead::kDamaged},
        {"glowchain run 1\nname Ada\n", PlayerFileRead::kDamaged},
        {"glowchain run 1\nnom Ada\nr", PlayerFileRead::kDamaged},
        {"glowchain run 1\nname a/b\nr", PlayerFileRead::kDamaged},
        {"glowchain scores 1\nname Ada\nr", PlayerFileRead::kDamaged},
        {"glowchain run 3\nname Ada\nr", PlayerFileRead::kNewer},
        // A run played from a board's start carries its token.
        {FormatRunEntry("Ada", "r", "0123456789abcdef0123456789abcdef"), PlayerFileRead::kOk},
        {"glowchain run 2\nname Ada\nr", PlayerFileRead::kDamaged},
        {"glowchain run 2\nname Ada\nstart 0123\nr", PlayerFileRead::kDamaged},
        {"glowchain run 2\nname Ada\nstart 0123456789ABCDEF0123456789abcdef\nr", PlayerFileRead::kDamaged},
        {"glowchain run 2\nname Ada\nstart 0123456789abcdef0123456789abcdef\n", PlayerFileRead::kDamaged},
        {FormatRunEntry("Ada", std::string(kBoardReplayLimit + 1, 'r')), PlayerFileRead::kDamaged},
    };
    for (const Case& c : cases) {
        std::string name = "kept", replay = "kept";
        EXPECT_EQ(ParseRunEntry(c.bytes, name, replay), c.read) << c.bytes.substr(0, 40);
        if (c.read != PlayerFileRead::kOk) {
            EXPECT_EQ(name, "kept");
        }
    }
}

// The reason a refused name's run was refused outlives the game that sent it:
// the newest refused run that reads, its name and one line of reason.
TEST(BoardQueue, TheNewestRefusalIsReadBack) {
    const std::string data = TempDir() + "/data/glowchain";
    std::ostringstream log;
    std::string name, reason;
    EXPECT_FALSE(NewestRefusal(data, name, reason)) << "none yet";
    const std::string big(200000, 'r');
    ASSERT_TRUE(QueueRun(data, "20261214135700-9", "Bob", big, log));
    ASSERT_TRUE(QueueRun(data, "20261214135700-10", "Ann", big, log));
    ASSERT_TRUE(QueueRun(data, "20261214135800-1", "Cy", "x", log));
    RefuseWaitingRun(data, "20261214135700-9", "name held by another key");
    RefuseWaitingRun(data, "20261214135700-10", "name held by another key, again");
    ASSERT_TRUE(NewestRefusal(data, name, reason));
    EXPECT_EQ(name, "Ann") << "-10 is later than -9";
    EXPECT_EQ(reason, "name held by another key, again");
    // A newer one whose reason is broken, or missing, is passed over.
    RefuseWaitingRun(data, "20261214135800-1", "x");
    WriteFile(data + "/outbox/refused/20261214135800-1.reason", "two\nlines\n");
    ASSERT_TRUE(NewestRefusal(data, name, reason));
    EXPECT_EQ(name, "Ann");
    WriteFile(data + "/outbox/refused/20261214135800-1.reason", std::string("bell\a\n"));
    ASSERT_TRUE(NewestRefusal(data, name, reason));
    EXPECT_EQ(name, "Ann");
    WriteFile(data + "/outbox/refused/20261214135800-1", "glowchain run 1\nname ../x\nbytes");
    WriteFile(data + "/outbox/refused/20261214135800-1.reason", "fine\n");
    ASSERT_TRUE(NewestRefusal(data, name, reason));
    EXPECT_EQ(name, "Ann") << "a bad name is no refusal to show";
}

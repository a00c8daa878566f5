// The player's world board: the choice on the command line and in the
// settings, the queue of runs waiting among the player's files, and the key
// the board knows the player by.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/launch.h"
#include "net/board_client.h"
#include "net/board_key.h"
#include "saves/identity_code.h"
#include "saves/outbox.h"
#include "saves/settings.h"
#include "tests/support/files.h"

TEST(BoardChoice, NamesAddressesAndKeysAreCheckedAsTheBoardDoes) {
    for (const char* good : {"a", "Ada Lovelace", "x-y_z.1", "abcdefghijklmnopqrstuvwx"})
        EXPECT_TRUE(ValidBoardName(good)) << good;
    for (const char* bad : {"", "abcdefghijklmnopqrstuvwxy", "a/b", "tab\there", "new\nline", "é", "a;b", "<b>"})
        EXPECT_FALSE(ValidBoardName(bad)) << bad;
    for (const char* good : {"http://127.0.0.1:8090", "https://board.example.org/", "http://[::1]:80/glow"})
        EXPECT_TRUE(ValidBoardUrl(good)) << good;
    for (const char* bad : {"", "off", "ftp://x", "file:///etc/passwd", "http://", "http:///x", "http://a b",
                            "http://x/#f", "http://x/?q=1", "http://user@evil/", "http://x\r\nHost: y",
                            "gopher://x", "HTTP://x"})
        EXPECT_FALSE(ValidBoardUrl(bad)) << bad;
    EXPECT_FALSE(ValidBoardUrl("http://x/" + std::string(kBoardUrlMax, 'a')));
    EXPECT_TRUE(ValidBoardKey(std::string(64, 'a')));
    EXPECT_FALSE(ValidBoardKey(std::string(31, 'a')));
    EXPECT_FALSE(ValidBoardKey(std::string(129, 'a')));
    EXPECT_FALSE(ValidBoardKey(std::string(63, 'a') + "g"));
}

TEST(BoardChoice, CommandLineSetsBoardAndNameOrRefuses) {
    struct Case {
        std::vector<const char*> args;
        int status;
        bool boardGiven, nameGiven;
        const char* board;
        const char* name;
    };
    const Case cases[] = {
        {{}, 0, false, false, "", ""},
        {{"--board", "http://127.0.0.1:8090"}, 0, true, false, "http://127.0.0.1:8090", ""},
        {{"--board", "off"}, 0, true, false, "", ""},
        {{"--name", "Ada", "--board", "https://b.example"}, 0, true, true, "https://b.example", "Ada"},
        {{"--name", "two words"}, 0, false, true, "", "two words"},
        {{"--board"}, 2, false, false, "", ""},
        {{"--name"}, 2, false, false, "", ""},
        {{"--board", "ftp://x"}, 2, false, false, "", ""},
        {{"--name", "../../etc"}, 2, false, false, "", ""},
        {{"--name", "a-name-that-is-far-too-long"}, 2, false, false, "", ""},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"glowchain"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        sBoardChoice choice;
        std::ostringstream err;
        const std::string shown = c.args.empty() ? "(none)" : std::string(c.args.back());
        EXPECT_EQ(ReadBoardArguments(static_cast<int>(argv.size()), argv.data(), choice, err), c.status) << shown;
        EXPECT_EQ(err.str().empty(), c.status == 0) << err.str();
        if (c.status != 0) continue;
        EXPECT_EQ(choice.boardGiven, c.boardGiven) << shown;
        EXPECT_EQ(choice.nameGiven, c.nameGiven) << shown;
        EXPECT_EQ(choice.board, c.board) << shown;
        EXPECT_EQ(choice.name, c.name) << shown;
    }
}

TEST(BoardChoice, KeptInTheSettingsBesideTheVolume) {
    sSettings s;
    s.volume = 7;
    s.board = "http://127.0.0.1:8090";
    s.name = "Ada L.";
    const std::string text = FormatSettings(s, {"gamma 2"});
    EXPECT_EQ(text, "glowchain settings 1\nvolume 7\nmuted no\nboard http://127.0.0.1:8090\nname Ada L.\ngamma 2\n");
    sSettings back;
    std::vector<std::string> others;
    ASSERT_EQ(ParseSettings(text, back, &others), PlayerFileRead::kOk);
    EXPECT_EQ(back.board, s.board);
    EXPECT_EQ(back.name, s.name);
    EXPECT_EQ(others, std::vector<std::string>{"gamma 2"});
    // Turned off, the board's line goes; the name stays for the next board.
    s.board.clear();
    EXPECT_EQ(FormatSettings(s), "glowchain settings 1\nvolume 7\nmuted no\nname Ada L.\n");
    for (const char* bad : {"glowchain settings 1\nboard file:///etc/passwd\n", "glowchain settings 1\nboard \n",
                            "glowchain settings 1\nname \n", "glowchain settings 1\nname a/b\n"}) {
        sSettings keep;
        EXPECT_EQ(ParseSettings(bad, keep), PlayerFileRead::kDamaged) << bad;
        EXPECT_EQ(keep.board, "") << bad;
    }
}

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

TEST(BoardKey, MadeOnceFromTheRandomSourceAndReadableByThePlayerOnly) {
    const std::string data = TempDir() + "/data/glowchain";
    std::ostringstream log;
    std::string key, again;
    ASSERT_TRUE(LoadOrMakeBoardKey(data, key, log)) << log.str();
    EXPECT_EQ(key.size(), 64u);
    EXPECT_TRUE(ValidBoardKey(key));
    ASSERT_TRUE(LoadOrMakeBoardKey(data, again, log));
    EXPECT_EQ(again, key);
    const std::string path = data + "/" + kKeyFileName;
    EXPECT_EQ(ReadWholeFile(path), "glowchain key 1\n" + key + "\n");
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Another player folder has another key.
    std::string other;
    ASSERT_TRUE(LoadOrMakeBoardKey(TempDir() + "/glowchain", other, log));
    EXPECT_NE(other, key);
    // A damaged key is moved aside, never written over; a newer one is left and nothing is sent.
    WriteFile(path, "glowchain key 1\nnot hex\n");
    ASSERT_TRUE(LoadOrMakeBoardKey(data, again, log));
    EXPECT_NE(again, key);
    EXPECT_NE(log.str().find("was damaged or unreadable; moved to " + path + ".damaged-"), std::string::npos)
        << log.str();
    WriteFile(path, "glowchain key 2\nwhatever\n");
    EXPECT_FALSE(LoadOrMakeBoardKey(data, again, log));
    EXPECT_EQ(ReadWholeFile(path), "glowchain key 2\nwhatever\n");
}

TEST(BoardKey, EachBoardGetsAKeyOfItsOwnFromTheSecretAndItsOrigin) {
    const std::string secret(64, 'c');
    // As openssl dgst -sha256 -hmac SECRET gives it for the origin's text.
    EXPECT_EQ(BoardKeyFor(secret, "http://127.0.0.1:8090"),
              "b242b45f54f6fecd56b6fad5667fdd207e8f52f7b5fddb59afbd681dd1f6295f");
    const struct {
        const char* url;
        const char* origin;
    } cases[] = {
        {"http://127.0.0.1:8090", "http://127.0.0.1:8090"},
        {"HTTPS://Board.Example.ORG/path?x#y", "https://board.example.org"},
        {"https://board.example.org:443/", "https://board.example.org"},
        {"http://board.example.org:80", "http://board.example.org"},
        {"http://board.example.org:8080/", "http://board.example.org:8080"},
        {"http://[::1]:8090/api", "http://[::1]:8090"},
        {"http://[::1]", "http://[::1]"},
        {"ftp://board.example.org", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(BoardOrigin(c.url), c.origin) << c.url;
    // One board under other spellings of its address: one key; another board: another.
    EXPECT_EQ(BoardKeyFor(secret, "HTTP://127.0.0.1:8090/"), BoardKeyFor(secret, "http://127.0.0.1:8090"));
    EXPECT_NE(BoardKeyFor(secret, "http://127.0.0.1:8091"), BoardKeyFor(secret, "http://127.0.0.1:8090"));
    EXPECT_NE(BoardKeyFor(std::string(64, 'd'), "http://127.0.0.1:8090"), BoardKeyFor(secret, "http://127.0.0.1:8090"));
    EXPECT_TRUE(ValidBoardKey(BoardKeyFor(secret, "https://board.example.org")));
}

TEST(IdentityCode, GroupedForTypingReadBackAndKeptAsThePlayersKey) {
    const std::string key = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    const std::string code = GroupedIdentityCode(key);
    EXPECT_EQ(code.substr(0, 15), "0123 4567 89ab ");
    EXPECT_EQ(code.size(), 64u + 15u);
    const struct {
        std::string typed;
        bool ok;
    } cases[] = {
        {code, true},
        {key, true},
        {"0123-4567-89AB-CDEF-0123-4567-89ab-cdef-0123 4567 89ab cdef 0123 4567 89ab cdef", true},
        {"  " + code + "  ", true},
        {code.substr(0, 30), false},           // too short
        {"g123" + code.substr(4), false},
        {std::string(200, '0'), false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string read = "untouched";
        EXPECT_EQ(ReadIdentityCode(c.typed, read), c.ok);
        EXPECT_EQ(read, c.ok ? key : "untouched");
    }
    const std::string data = TempDir() + "/identity";
    std::ostringstream log;
    std::string made;
    ASSERT_TRUE(LoadOrMakeBoardKey(data, made, log)) << log.str();
    ASSERT_NE(made, key);
    ASSERT_TRUE(KeepBoardKey(data, key, log)) << log.str();
    std::string now;
    ASSERT_TRUE(LoadOrMakeBoardKey(data, now, log)) << log.str();
    EXPECT_EQ(now, key);
    struct stat st{};
    ASSERT_EQ(stat((data + "/board-key.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(KeepBoardKey(data, "not a key", log));
    ASSERT_TRUE(LoadOrMakeBoardKey(data, now, log));
    EXPECT_EQ(now, key) << "a bad key changes nothing";
}

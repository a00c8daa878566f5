// The player's world board chosen: on the command line and in the settings.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/launch.h"
#include "net/board_client.h"
#include "net/board_key.h"
#include "saves/board_identity.h"
#include "saves/outbox.h"
#include "saves/settings.h"

// Checks how a board address and a player name are validated, read from the command line and kept
// in the settings text. Both ways in refuse bad values: ReadCommandLine fills an error, and
// ParseSettings reports the file as damaged. An empty board means that no board is used, and the
// name is kept independently of it.
TEST(BoardChoice, NamesAddressesAndKeysAreCheckedAsTheBoardDoes) {
    // The limit is 24 characters: the alphabet up to x passes and up to y fails. "é" is valid
    // UTF-8, while the lone byte \xe9 below is not.
    for (const char* good : {"a", "Ada Lovelace", "x-y_z.1", "abcdefghijklmnopqrstuvwx", "é"})
        EXPECT_TRUE(ValidBoardName(good)) << good;
    for (const char* bad : {"", "abcdefghijklmnopqrstuvwxy", "a/b", "tab\there", "new\nline", "\xe9", "a;b", "<b>"})
        EXPECT_FALSE(ValidBoardName(bad)) << bad;
    for (const char* good : {"http://127.0.0.1:8090", "https://board.example.org/", "http://[::1]:80/glow"})
        EXPECT_TRUE(ValidBoardUrl(good)) << good;
    // "off" is no address, which leaves it free to be the command line's word for no board. The
    // scheme must be lower case, and spaces, line breaks, user names, queries and fragments are
    // refused.
    for (const char* bad : {"", "off", "ftp://x", "file:///etc/passwd", "http://", "http:///x", "http://a b",
                            "http://x/#f", "http://x/?q=1", "http://user@evil/", "http://x\r\nHost: y",
                            "gopher://x", "HTTP://x"})
        EXPECT_FALSE(ValidBoardUrl(bad)) << bad;
    EXPECT_FALSE(ValidBoardUrl("http://x/" + std::string(kBoardUrlMax, 'a')));
    EXPECT_TRUE(ValidBoardKey(std::string(64, 'a')));
    EXPECT_FALSE(ValidBoardKey(std::string(31, 'a')));
    EXPECT_FALSE(ValidBoardKey(std::string(129, 'a')));
    // The length is right at 64, so only the g, which is no hex digit, makes this key fail.
    EXPECT_FALSE(ValidBoardKey(std::string(63, 'a') + "g"));
}

TEST(BoardChoice, CommandLineSetsBoardAndNameOrRefuses) {
    struct Case {
        std::vector<const char*> args;
        int status;
        // These flags tell "--board off" from no --board at all: both leave the board empty, but
        // only the first sets boardGiven.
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
        sCommandLine line;
        // The label is the last argument; back() on an empty vector is undefined, so the row
        // without arguments gets its own label.
        const std::string shown = c.args.empty() ? "(none)" : std::string(c.args.back());
        ReadCommandLine(static_cast<int>(argv.size()), argv.data(), line);
        EXPECT_EQ(line.error.empty(), c.status == 0) << shown << ": " << line.error;
        // For a refused line only the error is checked, not the choice it leaves behind.
        if (c.status != 0) continue;
        const sBoardChoice& choice = line.board;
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
    // Lines the settings do not know are handed in separately and written after the known ones.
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
        // A fresh value for each text shows that a refused line leaves the board empty.
        sSettings keep;
        EXPECT_EQ(ParseSettings(bad, keep), PlayerFileRead::kDamaged) << bad;
        EXPECT_EQ(keep.board, "") << bad;
    }
}

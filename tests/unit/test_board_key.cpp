// The key the world board knows the player by, and the identity code that
// carries the player's secret to another device.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>

#include "net/board_key.h"
#include "saves/identity_code.h"
#include "saves/outbox.h"
#include "tests/support/files.h"

// Covers the player's secret from its making to its use: LoadOrMakeBoardKey creates or reads it in
// the player's folder, BoardKeyFor derives a separate key for each board from it, and the identity
// code carries it to another device, where KeepBoardKey stores it. The key file is the shared
// state, so the order of calls and file writes within a test matters.
TEST(BoardKey, MadeOnceFromTheRandomSourceAndReadableByThePlayerOnly) {
    const std::string data = TempDir() + "/data/glowchain";
    std::ostringstream log;
    std::string key, again;
    ASSERT_TRUE(LoadOrMakeBoardKey(data, key, log)) << log.str();
    EXPECT_EQ(key.size(), 64u);
    EXPECT_TRUE(ValidBoardKey(key));
    // The second call finds the file and must return the same key, or the board would no longer
    // know the player.
    ASSERT_TRUE(LoadOrMakeBoardKey(data, again, log));
    EXPECT_EQ(again, key);
    const std::string path = data + "/" + kKeyFileName;
    EXPECT_EQ(ReadWholeFile(path), "glowchain key 1\n" + key + "\n");
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask keeps the permission bits only; 0600 lets the owner alone read and write the
    // secret.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Another player folder has another key.
    std::string other;
    ASSERT_TRUE(LoadOrMakeBoardKey(TempDir() + "/glowchain", other, log));
    EXPECT_NE(other, key);
    // A damaged key is moved aside, never written over; a newer one is left and nothing is sent.
    WriteFile(path, "glowchain key 1\nnot hex\n");
    // A damaged file still ends in success, but with a new key. The newer format below returns
    // false instead and keeps its bytes.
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
    // The origin is scheme, host and port. Letters become lower case, path, query and fragment are
    // dropped, and so is the scheme's default port: 443 goes from https, while 8080 stays on http.
    // An unsupported scheme gives an empty origin.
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
    // 64 digits in groups of four make 16 groups, with 15 spaces between them.
    EXPECT_EQ(code.size(), 64u + 15u);
    // Spaces, hyphens and upper case are all accepted and lead to the same lower-case key. The
    // g123 row has the full length and fails only for its g.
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
        // The starting text shows that a refused code leaves the output unwritten.
        std::string read = "untouched";
        EXPECT_EQ(ReadIdentityCode(c.typed, read), c.ok);
        EXPECT_EQ(read, c.ok ? key : "untouched");
    }
    const std::string data = TempDir() + "/identity";
    std::ostringstream log;
    std::string made;
    ASSERT_TRUE(LoadOrMakeBoardKey(data, made, log)) << log.str();
    // The folder already holds a different key, so reading the typed key back later proves that
    // KeepBoardKey replaced it.
    ASSERT_NE(made, key);
    ASSERT_TRUE(KeepBoardKey(data, key, log)) << log.str();
    std::string now;
    ASSERT_TRUE(LoadOrMakeBoardKey(data, now, log)) << log.str();
    EXPECT_EQ(now, key);
    struct stat st{};
    ASSERT_EQ(stat((data + "/board-key.txt").c_str(), &st), 0);
    // The replaced file must have the same owner-only mode as one newly made.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(KeepBoardKey(data, "not a key", log));
    ASSERT_TRUE(LoadOrMakeBoardKey(data, now, log));
    EXPECT_EQ(now, key) << "a bad key changes nothing";
}

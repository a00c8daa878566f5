// The downloads folder a replay is exported to, from the XDG user folders'
// file, and export names that never take an existing file's place.
#include <gtest/gtest.h>

#include <filesystem>

#include "saves/downloads.h"
#include "tests/support/files.h"

TEST(Downloads, TheUserFoldersFileNamesTheFolderInItsTwoFormsOnly) {
    const struct {
        const char* text;
        const char* folder;
    } cases[] = {
        {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", "/home/ann/Downloads"},
        {"# a comment\nXDG_MUSIC_DIR=\"$HOME/Music\"\nXDG_DOWNLOAD_DIR=\"/srv/dl\"\n", "/srv/dl"},
        {"XDG_DOWNLOAD_DIR=\"$HOME\"\n", "/home/ann"},
        {"XDG_DOWNLOAD_DIR=\"Downloads\"\n", ""},            // relative
        {"XDG_DOWNLOAD_DIR=\"$HOMEX/d\"\n", ""},             // another variable
        {"XDG_DOWNLOAD_DIR=\"$(rm -rf ~)/d\"\n", ""},        // no expansion of anything else
        {"XDG_DOWNLOAD_DIR=\"/a\\\"b\"\n", ""},              // no escapes
        {"XDG_DOWNLOAD_DIR=\"/a\" trailing\n", ""},
        {"XDG_DOWNLOAD_DIR=/unquoted\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DownloadFolderFrom("/home/ann", c.text), c.folder) << c.text;
    EXPECT_EQ(DownloadFolderFrom("", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"), "");
}

TEST(Downloads, AnExportNameIsFreeAndNumberedPastTakenOnes) {
    const std::string dir = TempDir();
    EXPECT_EQ(FreeExportPath(dir, "glowchain-x"), dir + "/glowchain-x.glowchain-replay");
    WriteFile(dir + "/glowchain-x.glowchain-replay", "a");
    WriteFile(dir + "/glowchain-x-2.glowchain-replay", "b");
    EXPECT_EQ(FreeExportPath(dir, "glowchain-x"), dir + "/glowchain-x-3.glowchain-replay");
    // A dangling link is taken too: nothing is written through it.
    std::filesystem::create_symlink(dir + "/nowhere", dir + "/glowchain-y.glowchain-replay");
    EXPECT_EQ(FreeExportPath(dir, "glowchain-y"), dir + "/glowchain-y-2.glowchain-replay");
}

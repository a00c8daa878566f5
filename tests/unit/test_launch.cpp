// The command line, the choice of the folder the game runs in, and the window icon.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/launch.h"
#include "records/records_view.h"
#include "records/records_watch.h"
#include "render/small_image.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;

TEST(CommandLine, HelpAndVersionAnswerAndEverythingElseIsIgnored) {
    struct Case {
        std::vector<const char*> args;
        bool answered;
        const char* startsWith;
    };
    const Case cases[] = {
        {{}, false, ""},
        {{"--fullscreen"}, false, ""},
        {{"-h"}, false, ""},
        {{"--HELP"}, false, ""},
        {{"--help"}, true, "Usage: glowchain"},
        {{"--version"}, true, "glowchain " GLOWCHAIN_VERSION "\n"},
        {{"whatever", "--version", "--help"}, true, "glowchain " GLOWCHAIN_VERSION "\n"},
        {{"--help", "--version"}, true, "Usage: glowchain"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"glowchain"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::ostringstream out;
        int status = 99;
        bool answered = AnswerCommandLine(static_cast<int>(argv.size()), argv.data(), out, status);
        std::string first = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(answered, c.answered) << first;
        if (!c.answered) {
            EXPECT_EQ(out.str(), "") << first;
            EXPECT_EQ(status, 99) << first;
            continue;
        }
        EXPECT_EQ(status, 0) << first;
        EXPECT_EQ(out.str().rfind(c.startsWith, 0), 0u) << out.str();
        EXPECT_EQ(out.str().back(), '\n');
        if (std::string(c.startsWith) == "glowchain ") {
            EXPECT_NE(out.str().find("MIT licence"), std::string::npos) << out.str();
            EXPECT_NE(out.str().find("The Glowchain developers"), std::string::npos) << out.str();
        }
    }
}

// --scores prints the table of the data folder the XDG rules give, or says there is none.
TEST(CommandLine, ScoresPrintsTheTable) {
    const std::string home = TempDir();
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string old = saved ? saved : "";
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    auto answer = [](int& status) {
        const char* argv[] = {"glowchain", "--scores"};
        std::ostringstream out;
        EXPECT_TRUE(AnswerCommandLine(2, argv, out, status));
        return out.str();
    };
    int status = 99;
    EXPECT_EQ(answer(status), "No scores yet (" + home + "/glowchain/scores.txt).\n");
    EXPECT_EQ(status, 0);
    WriteFile(home + "/glowchain/scores.txt",
              "glowchain scores 1\n5200 2 3 301 2026-12-14T13:57:50Z 20261214135750-77\n"
              "900 0 1 12 2026-12-14T14:02:11Z 20261214140211-78\n");
    std::string table = answer(status);
    EXPECT_NE(table.find("     1        5200        2      3      301  2026-12-14T13:57:50Z\n"), std::string::npos)
        << table;
    EXPECT_NE(table.find("     2         900        0      1       12  2026-12-14T14:02:11Z\n"), std::string::npos)
        << table;
    WriteFile(home + "/glowchain/scores.txt", "glowchain scores 1\n5200 2");
    EXPECT_NE(answer(status).find("is damaged or unreadable"), std::string::npos);
    EXPECT_TRUE(fs::exists(home + "/glowchain/scores.txt")) << "only the game moves a damaged table aside";
    if (saved) setenv("XDG_DATA_HOME", old.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
}

TEST(GameFolder, TheWorkingFolderWinsAndTheInstalledDataIsFoundBesideTheBinary) {
    // An install tree: prefix/bin/glowchain and prefix/share/glowchain/whois.vimt.
    std::string prefix = TempDir();
    WriteFile(prefix + "/bin/glowchain", "");
    WriteFile(prefix + "/share/glowchain/whois.vimt", "Number of levels:0\n");
    std::string exe = prefix + "/bin/glowchain";
    std::string installed = fs::path(prefix + "/share/glowchain").lexically_normal().string();

    std::string own = TempDir();  // a player's own levels
    WriteFile(own + "/whois.vimt", "Number of levels:0\n");
    std::string empty = TempDir();
    std::string onlyData = TempDir();  // level files but no level list
    WriteFile(onlyData + "/level1/playa.vimt", "");

    EXPECT_EQ(ChooseGameFolder(own, exe), "");
    EXPECT_EQ(ChooseGameFolder(empty, exe), installed);
    EXPECT_EQ(ChooseGameFolder(onlyData, exe), installed);
    // The build folder's binary has no data installed beside it: it stays.
    std::string bare = TempDir();
    WriteFile(bare + "/bin/glowchain", "");
    EXPECT_EQ(ChooseGameFolder(empty, bare + "/bin/glowchain"), "");
    // A folder named like the level list is not one.
    std::string odd = TempDir();
    fs::create_directories(odd + "/whois.vimt");
    EXPECT_EQ(ChooseGameFolder(odd, exe), installed);
    EXPECT_EQ(ChooseGameFolder(empty, ""), "");
}

TEST(WindowIcon, TheGeneratedIconReadsTopRowFirst) {
    sRgbaImage icon;
    ASSERT_TRUE(ReadSmallPng(std::string(GLOWCHAIN_GAME_DIR) + "/data/Icon.png", 256, icon));
    ASSERT_EQ(icon.width, 64);
    ASSERT_EQ(icon.height, 64);
    ASSERT_EQ(icon.pixels.size(), 64u * 64 * 4);
    auto alpha = [&](int x, int y) { return icon.pixels[(static_cast<size_t>(y) * 64 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0) << "the rounded corner is clear";
    EXPECT_EQ(alpha(32, 32), 255);
    // The mint ship's nose is near the top, the amber chain link near the bottom.
    auto blue = [&](int x, int y) { return icon.pixels[(static_cast<size_t>(y) * 64 + x) * 4 + 2]; };
    EXPECT_GT(blue(32, 13), 180);
    EXPECT_LT(blue(32, 51), 80);
}

TEST(WindowIcon, BrokenOrOversizedFilesAreRefusedBeforeDecoding) {
    std::string dir = TempDir();
    const std::string png = "\x89PNG\r\n\x1a\n";
    auto header = [&](unsigned w, unsigned h) {
        std::string ihdr = std::string("\0\0\0\x0dIHDR", 8);
        for (unsigned v : {w, h})
            for (int shift = 24; shift >= 0; shift -= 8) ihdr += static_cast<char>((v >> shift) & 0xff);
        return png + ihdr + std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not a png", "GIF89a this is not a png at all, not even close"},
        {"huge", header(100000, 100000)},
        {"zero width", header(0, 16)},
        {"too wide", header(257, 16)},
        {"header only", header(16, 16)},
    };
    for (const Case& c : cases) {
        std::string path = dir + "/" + c.name + ".png";
        WriteFile(path, c.bytes);
        sRgbaImage image;
        EXPECT_FALSE(ReadSmallPng(path, 256, image)) << c.name;
        EXPECT_TRUE(image.pixels.empty()) << c.name;
    }
    sRgbaImage image;
    EXPECT_FALSE(ReadSmallPng(dir + "/missing.png", 256, image));
    // A good icon over the size asked for is refused too.
    EXPECT_FALSE(ReadSmallPng(std::string(GLOWCHAIN_GAME_DIR) + "/data/Icon.png", 32, image));
}

TEST(Records, DemoWaitAndDates) {
    const struct {
        const char* seconds;
        unsigned ms;
    } waits[] = {{nullptr, 60000}, {"", 60000}, {"2", 2000}, {"3600", 3600000}, {"3601", 60000},
                 {"0", 60000},     {"-5", 60000}, {"1.5", 60000}, {"99999999999", 60000}, {"12a", 60000}};
    for (const auto& w : waits) EXPECT_EQ(DemoWaitMs(w.seconds), w.ms) << (w.seconds ? w.seconds : "unset");

    EXPECT_EQ(RecordsDate("2026-12-14T13:57:50Z"), "2026-12-14");
    for (const char* bad : {"", "2026-12-1", "2026/12/14T", "20x6-12-14", "\x1b[2J-12-14"})
        EXPECT_EQ(RecordsDate(bad), "") << bad;
}

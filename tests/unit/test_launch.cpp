// The command line, and the choice of the folder the game runs in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/launch.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;

// Drives the command line parsing and the choice of the game folder directly, with argument lists
// and temporary folders in place of a running game. Arguments go through ReadCommandLine into an
// sCommandLine, which the tests inspect themselves or pass to AnswerCommandLine to see what it
// prints and which status it sets. ChooseGameFolder is given a working folder and a binary's path,
// and its answer is compared as text. Most checks are tables of cases, each parsed into a fresh
// sCommandLine so that nothing carries over.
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
        // Answered before any option's value is looked at.
        {{"--board", "ftp://x", "--version"}, true, "glowchain " GLOWCHAIN_VERSION "\n"},
        {{"--replay", "--help"}, true, "Usage: glowchain"},
    };
    for (const Case& c : cases) {
        // Parsing expects the program's name in front, as main receives it, so a case with no
        // arguments still gives a count of 1.
        std::vector<const char*> argv = {"glowchain"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::ostringstream out;
        // A value no answer gives: still finding 99 afterwards proves that an unanswered command
        // line left the status alone.
        int status = 99;
        sCommandLine line;
        ReadCommandLine(static_cast<int>(argv.size()), argv.data(), line);
        bool answered = AnswerCommandLine(line, out, status);
        // front() on an empty vector is undefined, so the case without arguments gets a label of
        // its own.
        std::string first = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(answered, c.answered) << first;
        if (!c.answered) {
            EXPECT_EQ(out.str(), "") << first;
            EXPECT_EQ(status, 99) << first;
            continue;
        }
        EXPECT_EQ(status, 0) << first;
        // rfind with position 0 can match only at the very start, so a result of 0 means the
        // output begins with the text.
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
    // Copied before setenv, which may invalidate the text getenv returned; after that the pointer
    // only tells whether the variable was set at all.
    const std::string old = saved ? saved : "";
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    // Parses and answers anew on each call, so every answer reflects the scores file as it is at
    // that moment.
    auto answer = [](int& status) {
        const char* argv[] = {"glowchain", "--scores"};
        std::ostringstream out;
        sCommandLine line;
        ReadCommandLine(2, argv, line);
        EXPECT_TRUE(AnswerCommandLine(line, out, status));
        return out.str();
    };
    int status = 99;
    // A missing table is an ordinary answer with status 0, and names the path it looked for under
    // XDG_DATA_HOME.
    EXPECT_EQ(answer(status), "No scores yet (" + home + "/glowchain/scores.txt).\n");
    EXPECT_EQ(status, 0);
    WriteFile(home + "/glowchain/scores.txt",
              "glowchain scores 1\n5200 2 3 301 2026-12-14T13:57:50Z 20261214135750-77\n"
              "900 0 1 12 2026-12-14T14:02:11Z 20261214140211-78\n");
    std::string table = answer(status);
    // The rank in front comes from the row's place, not from the file, and the last field of the
    // saved line is left out: the row ends right after the time.
    EXPECT_NE(table.find("     1        5200        2      3      301  2026-12-14T13:57:50Z\n"), std::string::npos)
        << table;
    EXPECT_NE(table.find("     2         900        0      1       12  2026-12-14T14:02:11Z\n"), std::string::npos)
        << table;
    // The row stops after two of its six fields, which must be reported as damage and not as an
    // empty or shorter table.
    WriteFile(home + "/glowchain/scores.txt", "glowchain scores 1\n5200 2");
    EXPECT_NE(answer(status).find("is damaged or unreadable"), std::string::npos);
    EXPECT_TRUE(fs::exists(home + "/glowchain/scores.txt")) << "only the game moves a damaged table aside";
    // The environment belongs to the whole process, so later tests would see the temporary folder.
    // A variable that was unset is removed again, not set to empty.
    if (saved) setenv("XDG_DATA_HOME", old.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
}

TEST(GameFolder, TheWorkingFolderWinsAndTheInstalledDataIsFoundBesideTheBinary) {
    // An install tree: prefix/bin/glowchain and prefix/share/glowchain/whois.vimt.
    std::string prefix = TempDir();
    WriteFile(prefix + "/bin/glowchain", "");
    WriteFile(prefix + "/share/glowchain/whois.vimt", "Number of levels:0\n");
    std::string exe = prefix + "/bin/glowchain";
    // Normalised because the comparisons below are by text: the same folder spelled by way of
    // bin/.. would not match.
    std::string installed = fs::path(prefix + "/share/glowchain").lexically_normal().string();

    std::string own = TempDir();  // a player's own levels
    WriteFile(own + "/whois.vimt", "Number of levels:0\n");
    std::string empty = TempDir();
    std::string onlyData = TempDir();  // level files but no level list
    WriteFile(onlyData + "/level1/playa.vimt", "");

    // An empty answer means staying in the working folder, even though installed data exists too.
    EXPECT_EQ(ChooseGameFolder(own, exe), "");
    EXPECT_EQ(ChooseGameFolder(empty, exe), installed);
    // The level list alone decides: a folder with level files but no whois.vimt loses to the
    // installed data.
    EXPECT_EQ(ChooseGameFolder(onlyData, exe), installed);
    // The build folder's binary has no data installed beside it: it stays.
    std::string bare = TempDir();
    WriteFile(bare + "/bin/glowchain", "");
    EXPECT_EQ(ChooseGameFolder(empty, bare + "/bin/glowchain"), "");
    // A folder named like the level list is not one.
    std::string odd = TempDir();
    fs::create_directories(odd + "/whois.vimt");
    EXPECT_EQ(ChooseGameFolder(odd, exe), installed);
    // Without a path to the binary there is nowhere to look for installed data, so the working
    // folder stays.
    EXPECT_EQ(ChooseGameFolder(empty, ""), "");
}

TEST(ReplayArguments, TheCheckAndItsDigestsAreAskedForWithTheFile) {
    // asked: 0 no replay, 1 one (file "f"), 2 an error.
    const struct {
        std::vector<const char*> args;
        int asked;
        bool check, digests;
        const char* result;
    } cases[] = {
        {{}, 0, false, false, ""},
        {{"--check"}, 0, true, false, ""},
        {{"--replay", "f"}, 1, false, false, ""},
        {{"--replay", "f", "--check"}, 1, true, false, ""},
        {{"--digests", "--check", "--replay", "f"}, 1, true, true, ""},
        {{"--replay", "f", "--check", "--result", "out"}, 1, true, false, "out"},
        {{"--replay"}, 2, false, false, ""},
        {{"--replay", "f", "--check", "--result"}, 2, true, false, ""},
        // A file alone is watched, as a file manager opens one; option values are no file.
        {{"f"}, 1, false, false, ""},
        {{"--name", "Ann", "--board", "off", "f"}, 1, false, false, ""},
        {{"--race", "g", "--result", "r", "--course", "c"}, 0, false, false, "r"},
        {{"--replay", "f", "other"}, 1, false, false, ""},
        {{"--world-run", "0123456789abcdef", "Ada", "3", "f"}, 1, false, false, ""},
    };
    // In the last case --world-run takes three values, so "3" is its rank and "f" is the first
    // argument left to be the file. With "--replay f other" the stray name does not replace the
    // file already given.
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"glowchain"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        sCommandLine line;
        ReadCommandLine(static_cast<int>(argv.size()), argv.data(), line);
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.back());
        // Compares two truths, so it fails both for a missing error and for an unexpected one.
        EXPECT_EQ(line.error.empty(), c.asked != 2) << line.error;
        // After an error the other columns of the case are not compared.
        if (c.asked == 2) continue;
        EXPECT_EQ(line.replayGiven, c.asked == 1);
        if (c.asked == 1) {
            EXPECT_EQ(line.replay, "f");
        }
        EXPECT_EQ(line.check, c.check);
        EXPECT_EQ(line.digests, c.digests);
        EXPECT_EQ(line.result, c.result);
    }
}

// The page's board run watched from its link: only what a board gives is taken.
TEST(ReplayArguments, AWorldRunTakesABoardsIdNameAndRank) {
    const std::string id = "0123456789abcdef";
    // Rank bounds are inclusive: 0 and 1000000000 are taken, 1000000001 and -1 are not. The whole
    // text must be digits, so " 3" and "3x" fail, and the id's letters must be lower case.
    const struct {
        std::vector<std::string> args;
        bool taken;
        int rank;
    } cases[] = {
        {{"--replay", "f", "--world-run", id, "Ada L.", "3"}, true, 3},
        {{"--replay", "f", "--world-run", id, "Ada", "0"}, true, 0},
        {{"--world-run", id, "Ada", "1000000000", "--replay", "f"}, true, 1000000000},
        {{"--replay", "f", "--world-run", id, "Ada", "1000000001"}, false, 0},
        {{"--replay", "f", "--world-run", id, "Ada", "-1"}, false, 0},
        {{"--replay", "f", "--world-run", id, "Ada", " 3"}, false, 0},
        {{"--replay", "f", "--world-run", id, "Ada", "3x"}, false, 0},
        {{"--replay", "f", "--world-run", "../../etc/passwd", "Ada", "3"}, false, 0},
        {{"--replay", "f", "--world-run", "0123456789ABCDEF", "Ada", "3"}, false, 0},
        {{"--replay", "f", "--world-run", id, "a/b", "3"}, false, 0},
        {{"--replay", "f", "--world-run", id, "Ada"}, false, 0},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"glowchain"};
        // The loop must go by reference: argv keeps pointers into the strings of the table, and a
        // copy would be gone after each step.
        for (const std::string& a : c.args) argv.push_back(a.c_str());
        sCommandLine line;
        ReadCommandLine(static_cast<int>(argv.size()), argv.data(), line);
        SCOPED_TRACE(c.args[c.args.size() - 1]);
        // A refused run is no error, even when its rank is missing: only worldRun stays false.
        EXPECT_TRUE(line.error.empty()) << line.error;
        EXPECT_EQ(line.worldRun, c.taken);
        if (!c.taken) continue;
        EXPECT_EQ(line.replay, "f");
        EXPECT_EQ(line.worldRunId, id);
        EXPECT_EQ(line.worldRunRank, c.rank);
    }
}

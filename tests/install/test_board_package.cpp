// The world board's Debian package: built by CPack beside the game's, checked
// by lintian, its unit rated by systemd-analyze, installed with apt (as root)
// and its unit's own command line started as the user the package made.
#ifdef GLOWCHAIN_BOARD_PACKAGE
#include <gtest/gtest.h>
#include <httplib.h>
#include <pwd.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "tools/fixtures/board_support.h"
#include "tests/install/packages.h"
#include "tests/support/files.h"
#include "tests/support/game_process.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string kBuildDir = GLOWCHAIN_BUILD_DIR;
const std::string kVersion = GLOWCHAIN_VERSION;
// The path has no leading slash, so it serves below the unpacked tree and, with "/" put in front,
// on the installed system.
const std::string kUnit = "lib/systemd/system/glowchain-board.service";

// KEY=VALUE lines of an environment file, as systemd reads the simple ones.
std::map<std::string, std::string> ReadEnvironmentFile(const std::string& path) {
    std::map<std::string, std::string> values;
    std::istringstream in(ReadWholeFile(path));
    for (std::string line; std::getline(in, line);) {
        // Only a '#' in the first column makes a comment, and a line without '=' is dropped below.
        if (line.empty() || line[0] == '#') continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // Cut at the first '=', so a value may hold further ones.
        std::string value = line.substr(eq + 1);
        // One surrounding pair of double quotes goes: "--workers 2" with its quotes is 13
        // characters, and substr(1, 11) leaves the inside. The size test keeps a lone quote from
        // counting as both ends.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // A key given twice keeps its last value.
        values[line.substr(0, eq)] = value;
    }
    return values;
}

// The unit's ExecStart= as systemd splits it: ${NAME} one word, $NAME split on spaces.
std::vector<std::string> ExecStart(const std::string& unit, const std::map<std::string, std::string>& env) {
    std::istringstream in(unit);
    std::string line;
    // Leaves line at the first ExecStart= entry. The unit must have one, because the code below
    // cuts the 10 characters of "ExecStart=" off whatever line holds.
    while (std::getline(in, line) && line.rfind("ExecStart=", 0) != 0) {
    }
    std::vector<std::string> words;
    std::istringstream parts(line.substr(10));
    // Splits on plain whitespace, so the unit's command must do without quoted words that contain
    // spaces.
    for (std::string word; parts >> word;) {
        auto value = [&](const std::string& name) {
            auto found = env.find(name);
            return found == env.end() ? std::string() : found->second;
        };
        // Tested before the bare '$' case, since both forms begin with that sign. ${LISTEN} is 9
        // characters, and substr(2, 6) gives LISTEN. It adds exactly one word, an empty one if the
        // name is unset.
        if (word.rfind("${", 0) == 0 && word.back() == '}') {
            words.push_back(value(word.substr(2, word.size() - 3)));
        } else if (word[0] == '$') {
            // An OPTIONS of "--workers 1" becomes two words; an unset or blank value adds no word
            // at all.
            std::istringstream split(value(word.substr(1)));
            for (std::string w; split >> w;) words.push_back(w);
        } else {
            words.push_back(word);
        }
    }
    return words;
}

// The package is built once for the suite and kept in static members, which the tests then share.
// SetUp checks the build before each test, so a failed cpack fails them all with its log.
class BoardPackage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = TempDir() + "/board-package";
        fs::create_directories(root_);
        {
            // The inner block ends the guard's life right after cpack, and its destructor then
            // restores the build folder's manifest.
            KeepInstallManifest keep(kBuildDir);
            log_ = Shell("cpack --config " + kBuildDir + "/CPackBoardConfig.cmake -G DEB -B " + root_ + " 2>&1",
                         &status_);
        }
        // This has to match the file name CPack gives the package; a difference shows in SetUp as
        // a missing file even though cpack exits with 0.
        deb_ = root_ + "/glowchain-board_" + kVersion + "_" + Architecture() + ".deb";
    }
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on deb_
        // being there.
        ASSERT_EQ(status_, 0) << log_;
        ASSERT_TRUE(fs::is_regular_file(deb_)) << log_;
    }
    static std::string Field(const std::string& name) { return DebField(deb_, name); }
    static std::string root_, deb_, log_;
    static int status_;
};
std::string BoardPackage::root_, BoardPackage::deb_, BoardPackage::log_;
// Starts as a failure, so only a status of 0 stored by the build lets the tests run.
int BoardPackage::status_ = -1;

TEST_F(BoardPackage, HoldsTheServerItsCheckerAndTheGameFilesAndLintianFindsNoErrors) {
    EXPECT_EQ(Field("Package"), "glowchain-board");
    EXPECT_EQ(Field("Version"), kVersion);
    // The names are sought as substrings, so version limits and suffixes after a name such as
    // libpqxx do not matter.
    const std::string depends = Field("Depends");
    for (const char* library : {"systemd", "libsdl1.2-compat-shim", "libsqlite3-0", "libpqxx"})
        EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
    // Each listed line ends in its path, so the newline added to a name below rules out longer
    // paths that merely start with it.
    const std::string contents = Shell("dpkg-deb -c " + deb_);
    for (const char* file :
         {"./usr/bin/glowchain-board", "./usr/lib/glowchain-board/glowchain", "./usr/share/glowchain-board/game/whois.vimt",
          "./lib/systemd/system/glowchain-board.service", "./usr/lib/sysusers.d/glowchain-board.conf",
          "./etc/default/glowchain-board", "./usr/share/doc/glowchain-board/copyright",
          "./usr/share/man/man8/glowchain-board.8.gz"})
        EXPECT_NE(contents.find(std::string(file) + "\n"), std::string::npos) << file << "\n" << contents;
    // Nothing of the game's own package: both install side by side.
    EXPECT_EQ(contents.find("./usr/games/"), std::string::npos);
    // The closing slash matters: without it the board's own ./usr/share/glowchain-board/ would
    // match too.
    EXPECT_EQ(contents.find("./usr/share/glowchain/"), std::string::npos);
    // The control archive is streamed to tar, which prints the conffiles member. Equality means
    // this is the only file whose local edits dpkg protects on an upgrade.
    EXPECT_EQ(Trimmed(Shell("dpkg-deb --ctrl-tarfile " + deb_ + " | tar -xOf - ./conffiles")),
              "/etc/default/glowchain-board");

    int status = -1;
    const std::string out = Shell("lintian --fail-on error " + deb_ + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    // An error tag starts a line. This finds one after a newline, and the next check covers the
    // very first line of the output.
    EXPECT_EQ(out.find("\nE: "), std::string::npos) << out;
    EXPECT_NE(out.rfind("E: ", 0), 0u) << out;
    // Its manual page is there and reads without a complaint.
    EXPECT_EQ(out.find("manpage"), std::string::npos) << out;
    // Searched for by text because --fail-on error lets tags of lower severity pass with status 0.
    EXPECT_EQ(out.find("groff-message"), std::string::npos) << out;
}

TEST_F(BoardPackage, TheUnitIsRatedOkBySystemdAnalyze) {
    const std::string unpacked = root_ + "/unpacked";
    int status = -1;
    // The comma makes Shell fill status before status is read as the value to compare.
    ASSERT_EQ((Shell("dpkg-deb -x " + deb_ + " " + unpacked + " 2>&1", &status), status), 0);
    // With --offline=yes the unit file is rated by its path, without a running service manager.
    const std::string out = Shell("systemd-analyze security --offline=yes " + unpacked + "/" + kUnit + " 2>&1", &status);
    const std::size_t at = out.find("Overall exposure level for glowchain-board.service: ");
    ASSERT_NE(at, std::string::npos) << out;
    // The searched text is 52 characters long, so the number starts right behind it, and atof
    // stops at the first character that is not part of it. A renamed unit needs a new offset.
    const double exposure = std::atof(out.c_str() + at + 52);
    EXPECT_LE(exposure, 2.0) << out;
    // Searched from the summary line on, so an " OK" further up cannot satisfy it. A lower number
    // means less exposure.
    EXPECT_NE(out.find(" OK", at), std::string::npos) << out.substr(at);
    const std::string unit = ReadWholeFile(unpacked + "/" + kUnit);
    EXPECT_NE(unit.find("\nUser=glowchain-board\n"), std::string::npos);
    // The '-' after the equals sign tells systemd to start the unit even when the file is missing.
    EXPECT_NE(unit.find("\nEnvironmentFile=-/etc/default/glowchain-board\n"), std::string::npos);
    EXPECT_NE(unit.find("\nStateDirectory=glowchain-board\n"), std::string::npos);
}

// Installs on this machine: only as root, as the CI runs it.
TEST_F(BoardPackage, InstallsWithAptMakesItsUserAndServesFromTheUnitsCommandLine) {
    if (geteuid() != 0) GTEST_SKIP() << "installing a package needs root";
    // The package is the machine's, not this run's: another run of the tests
    // beside this one would purge it from under this one. One at a time, from
    // the install to the purge.
    struct MachineLock {
        // O_CLOEXEC keeps programs started below from inheriting the descriptor; a child that
        // outlived the test would otherwise still hold the lock.
        int fd = open("/run/lock/glowchain-board-package.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        MachineLock() {
            // Blocks until another run closes its descriptor. A failed open is only remembered
            // here, and the assertion after the object reports it.
            if (fd >= 0) flock(fd, LOCK_EX);
        }
        ~MachineLock() {
            // Closing releases the lock. The object is declared before the purge guard and the
            // server process, so it is destroyed after both.
            if (fd >= 0) close(fd);
        }
    } machine;
    ASSERT_GE(machine.fd, 0);
    int status = -1;
    // The timeout lets apt wait up to 600 seconds for another package run to release dpkg's lock.
    // The slash in the path makes apt take the argument as a file, not a package name.
    const std::string install = Shell("apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 " + deb_ +
                                          " 2>&1", &status);
    ASSERT_EQ(status, 0) << install;
    // Purges on every way out from here, also when an ASSERT returns early. After the checked
    // purge at the end it runs once more, and its result is ignored.
    struct Purge {
        ~Purge() { Shell("apt-get purge -y -o DPkg::Lock::Timeout=600 glowchain-board 2>&1"); }
    } purge;

    // The result points to storage that a later user lookup may overwrite, so it is used only in
    // the checks right below.
    const passwd* user = getpwnam("glowchain-board");
    ASSERT_NE(user, nullptr) << install;
    EXPECT_LT(user->pw_uid, 1000u) << "a system user";
    EXPECT_STREQ(user->pw_dir, "/var/lib/glowchain-board");
    EXPECT_STREQ(user->pw_shell, "/usr/sbin/nologin");
    ASSERT_TRUE(fs::is_regular_file("/" + kUnit));
    // The link in multi-user.target.wants is what enables the service at boot.
    EXPECT_TRUE(fs::is_symlink("/etc/systemd/system/multi-user.target.wants/glowchain-board.service"));
    const std::string analyzed = Shell("systemd-analyze security --offline=yes /" + kUnit + " 2>&1");
    EXPECT_NE(analyzed.find("Overall exposure level for glowchain-board.service: "), std::string::npos) << analyzed;
    // The word struct is needed because stat is also the name of the function called next.
    struct stat state {};
    ASSERT_EQ(stat("/var/lib/glowchain-board", &state), 0);
    EXPECT_EQ(state.st_uid, user->pw_uid);

    // The unit's command line, word for word, with the installed options; only
    // the port is one free here. Started as the unit starts it: its user, its folder.
    std::map<std::string, std::string> env = ReadEnvironmentFile("/etc/default/glowchain-board");
    // Makes sure the installed file really sets the address, so that the line below replaces an
    // option instead of inventing one.
    ASSERT_EQ(env.count("LISTEN"), 1u);
    const int port = FreePort();
    env["LISTEN"] = "127.0.0.1:" + std::to_string(port);
    // OPTIONS is replaced as well, for a single worker.
    env["OPTIONS"] = "--workers 1";
    const std::vector<std::string> exec = ExecStart(ReadWholeFile("/" + kUnit), env);
    ASSERT_GE(exec.size(), 5u);
    EXPECT_EQ(exec[0], "/usr/bin/glowchain-board");
    // setpriv takes on the user and its groups, then turns into the command itself instead of
    // staying as a parent, so the SIGTERM below reaches the server. The "--" keeps the server's
    // options from being read as setpriv's.
    std::vector<std::string> command = {"/usr/bin/setpriv", "--reuid=glowchain-board", "--regid=glowchain-board",
                                        "--init-groups", "--"};
    command.insert(command.end(), exec.begin(), exec.end());
    GameProcess board("/var/lib/glowchain-board", {"TMPDIR"}, command);
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5);
    client.set_read_timeout(30);
    ASSERT_TRUE(WaitForBoard(port, [&] { return board.Running(); }))
        << "exit " << board.WaitExit(1s) << ": " << board.Output();

    // A real game, checked by the packaged checker with the packaged game files.
    const std::string dir = MakeGameDir(true);
    // Records five seconds of play; the long wait leaves room for a slow machine.
    GameProcess autoplay(dir, {}, {AUTOPLAY_BINARY, "steady", "--record", dir + "/run", "--seconds", "5"});
    ASSERT_EQ(autoplay.WaitExit(300s), 0) << autoplay.Output();
    auto sent = client.Post("/api/runs", {{"X-Glowchain-Name", "Packaged"}, {"X-Glowchain-Key", std::string(32, 'e')}},
                            ReadWholeFile(dir + "/run"), "application/octet-stream");
    ASSERT_TRUE(sent);
    // 202 only says the run was accepted. Its check comes later, hence the polling below.
    ASSERT_EQ(sent->status, 202) << sent->body;
    const std::size_t idAt = sent->body.find("\"id\":\"");
    ASSERT_NE(idAt, std::string::npos);
    // The searched text is 6 characters long, and the 16 characters after it are taken as the id.
    const std::string id = sent->body.substr(idAt + 6, 16);
    std::string run;
    // Up to 600 tries, 100 ms apart, give the checker at least a minute. A request without an
    // answer counts as not ready. If the run stays pending, run remains empty and the check after
    // the loop fails.
    for (int i = 0; i < 600; ++i) {
        auto res = client.Get(("/api/runs/" + id).c_str());
        if (res && res->body.find("\"pending\"") == std::string::npos) {
            run = res->body;
            break;
        }
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_NE(run.find("\"status\":\"listed\""), std::string::npos) << run << board.Output();
    EXPECT_TRUE(fs::is_regular_file("/var/lib/glowchain-board/board.db"));
    // SIGTERM is how systemd stops a service by default; status 0 shows an orderly end. The server
    // must be gone before its package and state are purged.
    kill(board.pid(), SIGTERM);
    EXPECT_EQ(board.WaitExit(60s), 0) << board.Output();

    const std::string purged = Shell("apt-get purge -y -o DPkg::Lock::Timeout=600 glowchain-board 2>&1", &status);
    EXPECT_EQ(status, 0) << purged;
    EXPECT_FALSE(fs::exists("/var/lib/glowchain-board")) << "a purge takes the state";
    EXPECT_FALSE(fs::exists("/" + kUnit));
}

}  // namespace
#endif

// The game as a player gets it: installed with cmake --install into a prefix of
// its own, and as the Debian package, each started from an unrelated empty
// folder under the test X server.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

#include "tests/install/packages.h"
#include "tests/support/files.h"
#include "tests/support/game_process.h"
#include "tests/support/play_checks.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string kBuildDir = GLOWCHAIN_BUILD_DIR;
// The desktop entry, the icons, the metainfo and the MIME package are all looked up by this id.
const std::string kAppId = GLOWCHAIN_APP_ID;
const std::string kVersion = GLOWCHAIN_VERSION;

std::string NewFolder(const std::string& what) {
    std::string pattern = "/tmp/glowchain-" + what + "-XXXXXX";
    // mkdtemp replaces the six X's in place, so pattern holds the real name afterwards. The
    // function returns a value and so cannot use a fatal assertion; it aborts instead.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
}

// Regular files below root, by path relative to it.
std::set<std::string> FilesBelow(const fs::path& root) {
    std::set<std::string> files;
    // A missing folder gives an empty set, where the iterator would throw.
    if (!fs::is_directory(root)) return files;
    // Directories are not recorded, so an empty one goes unnoticed by the comparisons.
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files.insert(fs::relative(e.path(), root).generic_string());
    return files;
}

// Width and height from a PNG's IHDR chunk.
std::pair<int, int> PngSize(const fs::path& path) {
    // The 24 bytes are the 8-byte signature, the chunk's length and type of 4 bytes each, then
    // width and height. The letters PNG start at byte 1, and anything else gives 0 by 0, which
    // matches no expected size.
    std::string head = ReadWholeFile(path).substr(0, 24);
    if (head.size() < 24 || head.compare(1, 3, "PNG") != 0) return {0, 0};
    // Reads four bytes, highest first: 0, 0, 1, 0 gives 256. The cast is needed because a plain
    // char may be signed and would turn bytes from 128 up negative.
    auto big = [&](int at) {
        int v = 0;
        for (int i = 0; i < 4; ++i) v = v * 256 + static_cast<unsigned char>(head[at + i]);
        return v;
    };
    return {big(16), big(20)};
}

// The value of a key in a desktop entry.
std::string DesktopValue(const std::string& entry, const std::string& key) {
    std::istringstream in(entry);
    std::string line;
    // The '=' belongs to the match, so a longer key that starts the same does not count. The first
    // match in any section wins, and a missing key looks the same as an empty value.
    while (std::getline(in, line))
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return "";
}

// Starts an installed game from a fresh folder and plays it briefly: the three
// start-up lines first, the window as the desktop sees it, the splash screen,
// a few seconds of play with every image it asks for found, and Escape.
void PlayFromAnEmptyFolder(const std::vector<std::string>& command, const std::string& wmClass) {
    // A fatal assertion in this helper returns only from the helper, not from the test that called
    // it.
    std::string dir = MakeGameDir(false);
    GameProcess game(dir, {}, command);
    ASSERT_NE(game.WaitForWindow(30s), "") << game.Output();
    EXPECT_EQ(FirstLines(game.Output(), 3), kStartupLines) << game.Output();

    // One xprop call fetches the three properties, and the checks below search its text.
    std::string props = Shell("xprop -id " + game.window() + " WM_NAME WM_CLASS _NET_WM_ICON 2>&1");
    EXPECT_NE(props.find("WM_NAME(STRING) = \"Glowchain\""), std::string::npos) << props.substr(0, 300);
    // The class, the second of the two names, is what StartupWMClass matches.
    EXPECT_NE(props.find("WM_CLASS(STRING) = \""), std::string::npos) << props.substr(0, 300);
    // The quote and comma in front and the newline behind pin the match to the whole second name.
    EXPECT_NE(props.find("\", \"" + wmClass + "\"\n"), std::string::npos) << props.substr(0, 300);
    // xprop writes this heading for an icon of that size, so the window must carry one itself.
    EXPECT_NE(props.find("Icon (64 x 64)"), std::string::npos) << props.substr(0, 300);

    // Gives the splash screen time to be drawn before the screenshot.
    std::this_thread::sleep_for(1500ms);
    Image splash = game.Screenshot();
    // Fatal, because the next check measures an area of 1024 by 768 in this image.
    ASSERT_EQ(splash.width, 1024);
    EXPECT_GT(LitShare(splash, 0, 0, 1024, 768), 0.3) << "the splash screen should fill the window";
    // The middle of the window; the click leaves the splash screen for the game.
    game.MouseMove(512, 384);
    game.Click();
    std::this_thread::sleep_for(2500ms);
    EXPECT_TRUE(game.Running()) << game.Output();
    // The loader's line for an image it cannot load begins with these words. The search comes
    // after the play, so it also covers images first asked for there.
    EXPECT_EQ(game.Output().find("OH SHIT"), std::string::npos) << game.Output();
    QuitGame(game);
}

}  // namespace

// ---- cmake --install into a prefix of its own ---------------------------------

class Install : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The prefix is a folder inside root_, so the files the tests write for themselves lie
        // beside the installed tree and do not disturb the checks of its content.
        root_ = NewFolder("install");
        prefix_ = root_ + "/prefix";
        // Lives to the end of the function, so the manifest is put back after the install has
        // rewritten it.
        KeepInstallManifest keep(kBuildDir);
        log_ = Shell("cmake --install " + kBuildDir + " --prefix " + prefix_ + " 2>&1", &status_);
    }
    static void TearDownTestSuite() {
        // The error_code form reports a failed removal without throwing, so cleaning up cannot
        // fail the suite.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // Every test of the suite needs the install, so a failed one stops each of them here and shows
    // the log.
    void SetUp() override { ASSERT_EQ(status_, 0) << log_; }

    static std::string root_, prefix_, log_;
    static int status_;
};
std::string Install::root_, Install::prefix_, Install::log_;
int Install::status_ = -1;

TEST_F(Install, PutsTheGameItsDataAndItsDesktopFilesUnderThePrefix) {
    fs::path p(prefix_);
    // permissions() returns a set of bits, so the owner's execute bit is masked out and compared
    // with none.
    EXPECT_TRUE((fs::status(p / "bin/glowchain").permissions() & fs::perms::owner_exec) != fs::perms::none);

    // The text content as written, and the generated data as the build made it.
    std::set<std::string> content = FilesBelow(std::string(GLOWCHAIN_SOURCE_DIR) + "/content");
    std::set<std::string> data = FilesBelow(std::string(GLOWCHAIN_GAME_DIR) + "/data");
    // This file lies in the build's data folder but does not belong to the installed data.
    data.erase(".generated");
    std::set<std::string> expected = content;
    for (const std::string& f : data) expected.insert("data/" + f);
    // Comparing whole sets catches files too many as well as files missing.
    EXPECT_EQ(FilesBelow(p / "share/glowchain"), expected);
    // Without this, a build folder with no data would agree with an install with no data and pass.
    EXPECT_TRUE(data.count("Icon.png") && data.count("splash.png") && data.count("part1.ogg") && data.count("demo.glowchain-replay"));

    for (int size : {16, 32, 48, 64, 128, 192, 256, 512}) {
        std::string name = std::to_string(size) + "x" + std::to_string(size);
        // Compares the size stored inside the image, so an icon put in the wrong size's folder
        // fails.
        EXPECT_EQ(PngSize(p / "share/icons/hicolor" / name / "apps" / (kAppId + ".png")),
                  std::make_pair(size, size))
            << name;
    }
    std::string svg = ReadWholeFile(p / "share/icons/hicolor/scalable/apps" / (kAppId + ".svg"));
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("viewBox=\"0 0 128 128\""), std::string::npos);

    std::string man = Shell("gzip -dc " + prefix_ + "/share/man/man6/glowchain.6.gz");
    // rfind with position 0 tests only the start of the text, so the page must open with its title
    // line.
    EXPECT_EQ(man.rfind(".TH GLOWCHAIN 6 ", 0), 0u) << man.substr(0, 200);
    for (const char* section : {".SH FILES", ".SH EXIT STATUS", ".SH ENVIRONMENT", "SDL_AUDIODRIVER"})
        EXPECT_NE(man.find(section), std::string::npos) << section;
    EXPECT_TRUE(fs::is_regular_file(p / "share/doc/glowchain/copyright"));

    // Nothing lands outside bin/ and share/, and nothing of the build folder is in
    // the program's data: the install can move.
    std::set<std::string> top;
    for (const auto& e : fs::directory_iterator(p)) top.insert(e.path().filename().string());
    // The tests' scratch files are in root_, one level up, so they do not show here.
    EXPECT_EQ(top, (std::set<std::string>{"bin", "share"}));
    // Only .rodata, where string constants usually live, is dumped. Debug sections may name the
    // build folder without the program ever using it.
    std::string rodata = root_ + "/rodata";
    Shell("objcopy -O binary --only-section=.rodata " + prefix_ + "/bin/glowchain " + rodata);
    std::string constants = ReadWholeFile(rodata);
    // Shows that objcopy really wrote something; an empty dump would pass the next check without
    // proving anything.
    EXPECT_GT(constants.size(), 1000u);
    EXPECT_EQ(constants.find(kBuildDir), std::string::npos);
}

TEST_F(Install, TheDesktopEntryAndTheMetainfoPassTheirValidators) {
    std::string desktop = prefix_ + "/share/applications/" + kAppId + ".desktop";
    std::string metainfo = prefix_ + "/share/metainfo/" + kAppId + ".metainfo.xml";
    int status = -1;
    std::string out = Shell("desktop-file-validate " + desktop + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    // The validator can print warnings and still exit with 0, so its output must be empty too.
    EXPECT_EQ(out, "");
    // With --no-net the result does not depend on reaching the addresses in the file.
    out = Shell("appstreamcli validate --no-net " + metainfo + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;

    std::string entry = ReadWholeFile(desktop);
    EXPECT_EQ(DesktopValue(entry, "Type"), "Application");
    // The desktop puts the path of one opened file in place of %f, which is how a replay reaches
    // the game.
    EXPECT_EQ(DesktopValue(entry, "Exec"), "glowchain %f");
    EXPECT_EQ(DesktopValue(entry, "MimeType"), "application/x-glowchain-replay;");
    EXPECT_EQ(DesktopValue(entry, "Icon"), kAppId);
    EXPECT_EQ(DesktopValue(entry, "Categories"), "Game;ArcadeGame;");
    std::string meta = ReadWholeFile(metainfo);
    EXPECT_NE(meta.find("<id>" + kAppId + "</id>"), std::string::npos);
    // This ties the metainfo to the desktop entry by file name, so the two must be renamed
    // together.
    EXPECT_NE(meta.find("<launchable type=\"desktop-id\">" + kAppId + ".desktop</launchable>"),
              std::string::npos);
    // The version comes from the build but the date is written out here, so a new release has to
    // change this line as well.
    EXPECT_NE(meta.find("<release version=\"" + kVersion + "\" date=\"2026-12-14\">"), std::string::npos);
}

// As a file manager sees it: the installed type, read by shared-mime-info,
// names a replay by its extension and by its first bytes, and the game's
// desktop entry is the one that opens it.
TEST_F(Install, AReplayFileIsKnownByItsTypeAndOpensWithTheGame) {
    // The update tools write their databases next to the files they read. A copy in a folder of
    // its own keeps them out of the prefix and off the machine's own data.
    const std::string share = root_ + "/xdg-share";
    fs::create_directories(share + "/mime/packages");
    fs::create_directories(share + "/applications");
    fs::copy_file(prefix_ + "/share/mime/packages/" + kAppId + ".xml", share + "/mime/packages/" + kAppId + ".xml");
    fs::copy_file(prefix_ + "/share/applications/" + kAppId + ".desktop",
                  share + "/applications/" + kAppId + ".desktop");
    int status = -1;
    // Turns the package file into the lookup tables that the type queries below read.
    std::string out = Shell("update-mime-database " + share + "/mime 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
    // Writes the cache that links MIME types to desktop entries, needed by the last query.
    out = Shell("update-desktop-database " + share + "/applications 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
    // The header line is 17 bytes with its newline, followed by 64 bytes of value 1.
    const std::string replay = "GLOWCHAIN REPLAY\n" + std::string(64, '\1');
    WriteFile(root_ + "/run.glowchain-replay", replay);
    // Has no extension to go by, so only its first bytes can name the type.
    WriteFile(root_ + "/no-extension", replay);
    WriteFile(root_ + "/not-a-replay.txt", "hello\n");
    // Runs in front of each query. The test folder comes first in the search and /usr/share stays
    // behind it for the system's common types. The closing space separates this from the command.
    const std::string env = "env XDG_CURRENT_DESKTOP=GNOME XDG_DATA_HOME=" + share + " XDG_DATA_DIRS=" + share +
                            ":/usr/share ";
    for (const char* name : {"run.glowchain-replay", "no-extension"})
        EXPECT_EQ(Shell(env + "xdg-mime query filetype " + root_ + "/" + name), "application/x-glowchain-replay\n")
            << name;
    // The counterpart: a rule that matched every file would pass the two checks above but fail
    // here.
    EXPECT_NE(Shell(env + "xdg-mime query filetype " + root_ + "/not-a-replay.txt"),
              "application/x-glowchain-replay\n");
    EXPECT_EQ(Shell(env + "xdg-mime query default application/x-glowchain-replay"), kAppId + ".desktop\n");
}

TEST_F(Install, HelpAndVersionAnswerWithoutAWindow) {
    int status = -1;
    // Without DISPLAY the program has no X server to open a window on, so an answer proves that
    // none was needed.
    std::string out = Shell("env -u DISPLAY " + prefix_ + "/bin/glowchain --version", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "glowchain " + kVersion + "\nCopyright (c) 2026 The Glowchain developers\n"
                   "MIT licence: free to use, copy, change and share, with no warranty.\n");
    out = Shell("env -u DISPLAY " + prefix_ + "/bin/glowchain --help", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.rfind("Usage: glowchain", 0), 0u) << out;
}

TEST_F(Install, TheInstalledGameRunsFromAnEmptyFolder) {
    // Taken from the installed entry, so the window's class is compared with what the desktop will
    // really look for, not with a name repeated here.
    std::string wmClass = DesktopValue(ReadWholeFile(prefix_ + "/share/applications/" + kAppId + ".desktop"),
                                       "StartupWMClass");
    // DesktopValue returns an empty string for a missing key, which would make the window check
    // meaningless.
    ASSERT_NE(wmClass, "");
    // Other arguments are ignored.
    PlayFromAnEmptyFolder({prefix_ + "/bin/glowchain", "--no-such-option"}, wmClass);
}

TEST_F(Install, AFolderWithItsOwnLevelListKeepsTheGameThere) {
    // A player's own level list without any images: the game stays and reports
    // every image it misses, rather than taking the installed ones.
    std::string dir = MakeGameDir(false);
    // Only the level list is copied, so each image the game asks for in this folder is missing.
    fs::copy_file(prefix_ + "/share/glowchain/whois.vimt", dir + "/whois.vimt");
    GameProcess game(dir, {}, {prefix_ + "/bin/glowchain"});
    ASSERT_NE(game.WaitForWindow(30s), "") << game.Output();
    // The failure line is the proof: had the game moved to the installed data, the images would
    // have been found and the wait would run out.
    EXPECT_TRUE(game.WaitForOutput("OH SHIT. the devil fails:", 10s)) << game.Output();
    QuitGame(game);
}

// ---- The Debian package ---------------------------------------------------------

class Package : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A folder of its own, removed after the last test, so the package is built once and read
        // by all the tests below.
        root_ = NewFolder("package");
        KeepInstallManifest keep(kBuildDir);
        log_ = Shell("cpack --config " + kBuildDir + "/CPackConfig.cmake -G DEB -B " + root_ + " 2>&1",
                     &status_);
        // Built from the version and dpkg's architecture, so it must follow CPack's naming of the
        // file.
        deb_ = root_ + "/glowchain_" + kVersion + "_" + Architecture() + ".deb";
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    void SetUp() override {
        ASSERT_EQ(status_, 0) << log_;
        // Checked apart from the status: cpack may succeed and still write a file of another name.
        ASSERT_TRUE(fs::is_regular_file(deb_)) << log_;
    }
    static std::string Field(const std::string& name) { return DebField(deb_, name); }

    static std::string root_, deb_, log_;
    static int status_;
};
std::string Package::root_, Package::deb_, Package::log_;
int Package::status_ = -1;

TEST_F(Package, ControlFieldsNameTheGameAndTheLibrariesItRunsOn) {
    EXPECT_EQ(Field("Package"), "glowchain");
    EXPECT_EQ(Field("Version"), kVersion);
    EXPECT_EQ(Field("Section"), "games");
    // The package holds compiled code, so it must name the architecture of the machine that built
    // it.
    EXPECT_EQ(Field("Architecture"), Architecture());
    std::string maintainer = Field("Maintainer");
    // Only the start and the domain are fixed; the part between them may change.
    EXPECT_EQ(maintainer.rfind("Glowchain developers <", 0), 0u) << maintainer;
    EXPECT_NE(maintainer.find("@example.org>"), std::string::npos) << maintainer;
    EXPECT_NE(Field("Description"), "");
    // Substring matches again: libglew and libdevil are found whatever library version follows in
    // the package name.
    std::string depends = Field("Depends");
    for (const char* library : {"libsdl1.2-compat-shim", "libsdl1.2debian", "libglew", "libdevil",
                                "libvorbisfile", "libgl1", "libc6", "libstdc++6"})
        EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;

    std::string contents = Shell("dpkg-deb -c " + deb_);
    // The entries are spelled as std::string because one is put together with kAppId, and a braced
    // list in a loop needs a single type.
    for (const std::string& file :
         {std::string("./usr/games/glowchain"), std::string("./usr/share/glowchain/whois.vimt"),
          std::string("./usr/share/glowchain/data/splash.png"), "./usr/share/applications/" + kAppId + ".desktop",
          std::string("./usr/share/man/man6/glowchain.6.gz"), std::string("./usr/share/doc/glowchain/copyright")})
        EXPECT_NE(contents.find(file + "\n"), std::string::npos) << file;
}

// A lintian that is missing or cannot read the package exits with a status of
// its own: only 0 is a pass.
TEST_F(Package, LintianFindsNoErrors) {
    // Starts as a failure, so a status that was never filled in cannot pass.
    int status = -1;
    std::string out = Shell("lintian --fail-on error " + deb_ + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("\nE: "), std::string::npos) << out;
    // The search above needs a newline in front, so an error on the very first line is caught
    // here.
    EXPECT_NE(out.rfind("E: ", 0), 0u) << out;
    EXPECT_EQ(out.find("manpage"), std::string::npos) << out;
    EXPECT_EQ(out.find("groff-message"), std::string::npos) << out;
}

TEST_F(Package, TheUnpackedGameRunsFromAnUnrelatedFolder) {
    std::string unpacked = root_ + "/root";
    int status = -1;
    // dpkg-deb -x only unpacks the files: it needs no root, runs no package scripts and leaves the
    // machine's package list alone.
    std::string out = Shell("dpkg-deb -x " + deb_ + " " + unpacked + " 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
    // The tree lies below a temporary folder and not at /usr, so the run also shows that the game
    // starts from a moved place. The window class is spelled out here, whereas the prefix test
    // reads it from the desktop entry.
    PlayFromAnEmptyFolder({unpacked + "/usr/games/glowchain"}, "glowchain");
}

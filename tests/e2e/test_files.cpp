// Kinds of file that are not what the game expects, in place of its data
// files: each is taken for a missing file, and the game plays on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "tests/support/bad_files.h"
#include "tests/support/game_process.h"
#include "tests/support/sound_analysis.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// An image, the icon, a music layer, an effect sound, the level list and a
// definition file (without levels, the working folder is the level folder).
const char* const kPlaces[] = {"data/Backdrop.png", "data/Icon.png",  "data/part1.ogg",
                               "data/G5 rakett.ogg", "whois.vimt", "playa.vimt"};

// A game folder whose data folder holds links to the built data, so that an
// entry can be replaced without touching the build; kind, if given, is put
// in every place.
std::string GameDirWith(const BadFileKind* kind) {
    std::string dir = MakeGameDir(true);
    OwnGameData(dir, [](const std::string&) { return true; });
    if (fs::is_symlink(dir + "/data")) std::abort();  // never replace the build's own files
    if (kind != nullptr) {
        for (const char* place : kPlaces) kind->make(dir + "/" + place);
    }
    return dir;
}

// The game's own window: with several games on the display, the one of its process.
std::string WindowOf(GameProcess& game, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end && game.Running()) {
        std::string found =
            Shell("xdotool search --onlyvisible --pid " + std::to_string(game.pid()) + " 2>/dev/null | head -n 1");
        if (!found.empty() && found.back() == '\n') found.pop_back();
        if (!found.empty()) return found;
        std::this_thread::sleep_for(100ms);
    }
    return "";
}

struct GameRun {
    std::string name;
    bool bad;
    std::string dir;
    std::unique_ptr<GameProcess> game;
    std::string window;
};

}  // namespace

// All games run at once, one per kind and one as shipped, which shows that
// each check below tells a missing file from a present one.
TEST(BrokenFiles, EachKindInEveryPlaceIsTakenForAMissingFile) {
    std::vector<GameRun> runs;
    runs.push_back({"as shipped", false, GameDirWith(nullptr), nullptr, ""});
    for (const BadFileKind& kind : BadFileKinds()) {
        if (kind.unreadableOnlyToOthers && RunningAsRoot()) {
            std::printf("skipped as root: %s\n", kind.name);
            continue;
        }
        runs.push_back({kind.name, true, GameDirWith(&kind), nullptr, ""});
    }
    for (GameRun& run : runs) {
        run.game = std::make_unique<GameProcess>(
            run.dir, std::vector<std::string>{"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + run.dir + "/out.raw"});
    }

    for (GameRun& run : runs) {
        SCOPED_TRACE(run.name);
        // Nothing blocks start-up: the window opens.
        run.window = WindowOf(*run.game, 60s);
        ASSERT_NE(run.window, "") << run.game->Output();
        // The image: its failure line, once.
        const std::string line = "OH SHIT. the devil fails:BACKDROP.PNG\n";
        if (run.bad) {
            EXPECT_TRUE(run.game->WaitForOutput(line, 20s)) << run.game->Output();
        }
        // The icon: the window has none.
        std::string icon = Shell("xprop -id " + run.window + " _NET_WM_ICON 2>&1");
        EXPECT_NE(icon.find(run.bad ? "_NET_WM_ICON:  not found." : "Icon (64 x 64)"), std::string::npos)
            << icon.substr(0, 200);
    }

    // The first music layer: at rest only it is heard, so a game without it is
    // silent. The disk driver writes in real time: a second of the mix.
    const std::uintmax_t kSecond = 44100 * 4;
    for (GameRun& run : runs) {
        SCOPED_TRACE(run.name);
        const std::string raw = run.dir + "/out.raw";
        auto end = std::chrono::steady_clock::now() + 30s;
        std::error_code ec;
        while (std::chrono::steady_clock::now() < end && fs::file_size(raw, ec) < kSecond) {
            std::this_thread::sleep_for(100ms);
        }
        std::vector<int16_t> pcm = ReadRawStereo(raw);
        ASSERT_GE(pcm.size() * 2, kSecond) << "too little audio was written";
        int peak = 0;
        for (int16_t v : pcm) peak = std::max(peak, std::abs(static_cast<int>(v)));
        if (run.bad) {
            EXPECT_EQ(peak, 0);
        } else {
            EXPECT_GT(peak, 1000);
        }
    }

    // Still running, and Escape ends each with status 0. Escape is held in each
    // window in turn until its game has ended: with all of them busy a frame
    // can take long. The pointer is off every window, so that when one closes
    // the key held goes to no other game.
    Shell("xdotool mousemove 1279 1023");
    for (GameRun& run : runs) {
        SCOPED_TRACE(run.name);
        EXPECT_TRUE(run.game->Running()) << run.game->Output();
        Shell("xdotool windowfocus --sync " + run.window + " keydown Escape");
        EXPECT_EQ(run.game->WaitExit(10s), 0) << run.game->Output();
        Shell("xdotool keyup Escape");
        const std::string out = run.game->Output();
        EXPECT_EQ(FirstLines(out, 3), kStartupLines) << out;
        EXPECT_EQ(Count(out, "OH SHIT. the devil fails:BACKDROP.PNG\n"), run.bad ? 1 : 0) << out;
    }
    // The folders (4 GB sparse files among them) are kept only to look into a failure.
    if (!HasFailure()) {
        std::error_code ec;
        for (GameRun& run : runs) fs::remove_all(run.dir, ec);
    }
}

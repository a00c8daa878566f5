// The real game with its content, under the test X server, driven with xdotool.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include "saves/replay_file.h"
#include "tests/support/files.h"
#include "tests/support/game_process.h"
#include "tests/support/image_files.h"
#include "tests/support/play_checks.h"
#include "tests/support/sound_analysis.h"

using namespace std::chrono_literals;

namespace {

void WriteRandomBytes(const std::string& path, unsigned seed) {
    std::mt19937 rng(seed);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < 400; ++i) out.put(static_cast<char>(rng() & 0xff));
}

// Holds the button and sweeps the aim over the arena row by row, checking the
// output after every move, until it shows text (up to a minute of sweeps). Once it
// does, the button stays down for holdAfter before it is let go.
bool SweepUntil(GameProcess& game, const std::string& text, std::chrono::milliseconds holdAfter) {
    auto end = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(1000ms);
        if (SweepArena(game, [&] { return game.Output().find(text) != std::string::npos; })) {
            std::this_thread::sleep_for(holdAfter);
            game.MouseUp();
            return true;
        }
    }
    return false;
}

// The distinctive pixels of a caption image of the built game, where it shows in the window.
std::vector<CaptionPixel> CaptionImage(const std::string& image) {
    std::vector<CaptionPixel> pixels = CaptionPixels(std::string(GLOWCHAIN_GAME_DIR) + "/data/" + image);
    EXPECT_GT(pixels.size(), 1000u) << image;
    return pixels;
}

class GameTest : public ::testing::Test {
protected:
    std::unique_ptr<GameProcess> Start(bool withContent = true, const std::vector<std::string>& env = {}) {
        dir_ = MakeGameDir(withContent);
        return Prepare(env);
    }
    std::unique_ptr<GameProcess> Prepare(const std::vector<std::string>& env = {}) {
        auto game = std::make_unique<GameProcess>(dir_, env);
        window_ = game->WaitForWindow(30s);
        EXPECT_NE(window_, "") << game->Output();
        return game;
    }
    void OwnData(const std::function<bool(const std::string&)>& keep) { OwnGameData(dir_, keep); }
    std::string dir_;
    std::string window_;
};

TEST_F(GameTest, StartsOnTheSplashScreen) {
    auto game = Start();
    std::this_thread::sleep_for(1500ms);
    Image shot = game->Screenshot();
    ASSERT_EQ(shot.width, 1024);
    EXPECT_GT(LitShare(shot, 0, 0, 1024, 768), 0.3) << "the splash screen should fill the window";
    EXPECT_EQ(game->Output().find("OH SHIT"), std::string::npos) << game->Output();
    QuitGame(*game);
}

TEST_F(GameTest, AClickStartsPlayWithTheTutorialAndDMovesTheShip) {
    auto game = Start();
    std::this_thread::sleep_for(800ms);
    Image splash = game->Screenshot();
    game->MouseMove(900, 700);
    game->Click();

    // The ship starts at (500, 500): window row 268. Hold D and it travels right,
    // past x 660. Counted there by its mint colour, right of the first hint's
    // key caps, which come and go over its starting place; a spawn's glow is
    // blue, not mint.
    std::this_thread::sleep_for(300ms);
    Image before = game->Screenshot();
    game->HoldKey("d", 1000ms);
    std::this_thread::sleep_for(200ms);
    Image after = game->Screenshot();
    auto shipPixels = [](const Image& shot) { return ShipPixels(shot, 660, 240, 1024, 296); };
    EXPECT_GT(shipPixels(after) - shipPixels(before), 150) << "the ship should have moved right";

    // Play has replaced the splash, and the hints follow each other: about 1.5 s
    // after the click the first shows (0.5 to 4 s), about 5 s after it the second (4.5 to 8 s).
    std::this_thread::sleep_for(3500ms);
    Image second = game->Screenshot();
    EXPECT_GT(MeanDifference(splash, after, 0, 0, 1024, 768), 10.0);
    const std::vector<CaptionPixel> wasd = CaptionImage("Text TutorialWASD.png");
    const std::vector<CaptionPixel> drag = CaptionImage("Text TutorialDrag.png");
    EXPECT_GT(ShareShown(after, wasd), 0.9);
    EXPECT_LT(ShareShown(after, drag), 0.5);
    EXPECT_GT(ShareShown(second, drag), 0.9);
    EXPECT_LT(ShareShown(second, wasd), 0.5);
    QuitGame(*game);
}

// Frames of a replay in which held() is true, in runs: {first frame, length}.
std::vector<std::pair<int, int>> HeldRuns(const std::string& bytes, bool (*held)(const sReplayFrame&)) {
    std::vector<std::pair<int, int>> runs;
    sReplay replay;
    std::string why;
    if (DecodeReplay(bytes, replay, why) != eReplayRead::kOk) return runs;
    cReplayFrameReader reader(replay.frames);
    sReplayFrame frame;
    bool before = false;
    for (int i = 0; reader.Next(frame); ++i) {
        const bool now = held(frame);
        if (now && !before) runs.push_back({i, 0});
        if (now) ++runs.back().second;
        before = now;
    }
    return runs;
}

// Taps whose press and release come within one frame, as a touchpad's
// tap-to-click sends them: a click starts play from the splash screen, R and
// Escape count. The world sees each as held for one frame, which the game's
// replay shows (a tap 2 or 5 ms long may span two frames where frames are
// that short). Where a tap falls in a frame is chance: a few games.
TEST_F(GameTest, TapsShorterThanAFrameCount) {
    const std::vector<CaptionPixel> wasd = CaptionImage("Text TutorialWASD.png");
    for (const int gapMs : {0, 2, 5}) {
        SCOPED_TRACE("gap " + std::to_string(gapMs) + " ms");
        const std::chrono::milliseconds gap(gapMs);
        const int most = gapMs == 0 ? 1 : 2;
        dir_ = MakeGameDir(true);
        auto game = Prepare({"XDG_DATA_HOME=" + dir_ + "/xdg-data", "XDG_CONFIG_HOME=" + dir_ + "/xdg-config"});
        auto end = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < end) {
            Image splash = game->Screenshot();
            if (splash.width > 0 && LitShare(splash, 0, 0, splash.width, splash.height) > 0.3) break;
            std::this_thread::sleep_for(200ms);
        }
        game->MouseMove(900, 700);
        game->TapMouse(gap);
        // The first hint shows from 0.5 to 4 s after the click.
        std::this_thread::sleep_for(1500ms);
        EXPECT_GT(ShareShown(game->Screenshot(), wasd), 0.9) << "the tap did not start play\n" << game->Output();
        game->TapKey("r", gap);
        std::this_thread::sleep_for(300ms);
        game->TapKey("Escape", gap);
        ASSERT_EQ(game->WaitExit(15s), 0) << game->Output();
        EXPECT_NE(game->Output().find("result: "), std::string::npos) << game->Output();

        const std::string replay = ReadWholeFile(dir_ + "/xdg-data/glowchain/replays/last");
        ASSERT_FALSE(replay.empty());
        const auto button = HeldRuns(replay, [](const sReplayFrame& f) { return f.button; });
        ASSERT_EQ(button.size(), 1u);
        EXPECT_EQ(button[0].first, 0) << "the game starts in the frame of the click";
        EXPECT_LE(button[0].second, most);
        const auto r = HeldRuns(replay, [](const sReplayFrame& f) { return (f.keys & kReplayKeyR) != 0; });
        ASSERT_EQ(r.size(), 1u) << "R should be seen once";
        EXPECT_LE(r[0].second, most);
        const auto escape = HeldRuns(replay, [](const sReplayFrame& f) { return (f.keys & kReplayKeyEscape) != 0; });
        ASSERT_EQ(escape.size(), 1u) << "Escape should be seen";
        EXPECT_EQ(escape[0].second, 1) << "the game ends in the frame that sees Escape";
    }
}

TEST_F(GameTest, ASweepBuildsAChainAndTheReleaseShoots) {
    auto game = Start();
    game->MouseMove(512, 384);
    game->Click();
    ASSERT_TRUE(SweepUntil(*game, "collision", 0ms)) << "no enemy was taken in a minute of sweeping";
    EXPECT_TRUE(game->WaitForOutput("enemy nr:", 5s)) << game->Output();
    std::string out = game->Output();
    EXPECT_GE(Count(out, "collision\n"), 1);
    EXPECT_NE(out.find(" in select chain "), std::string::npos);
    EXPECT_TRUE(game->WaitForOutput("enemy colliding with outsent projectile\n", 15s)) << game->Output();
    QuitGame(*game);
}

TEST_F(GameTest, ResizingKeepsThePlayfieldStretchedOverTheWindow) {
    auto game = Start();
    std::this_thread::sleep_for(800ms);
    Shell("xdotool windowsize " + window_ + " 640 400");
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(game->WindowSize(), std::make_pair(640, 400));
    Image shot = game->Screenshot();
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 400);
    // The splash fills all four quarters of the smaller window.
    EXPECT_GT(LitShare(shot, 0, 0, 320, 200), 0.2);
    EXPECT_GT(LitShare(shot, 320, 0, 640, 200), 0.2);
    EXPECT_GT(LitShare(shot, 0, 200, 320, 400), 0.2);
    EXPECT_GT(LitShare(shot, 320, 200, 640, 400), 0.2);
    QuitGame(*game);
}

TEST_F(GameTest, WithoutDataTheTexturesReportAndTheGameRuns) {
    dir_ = MakeGameDir(true);
    std::filesystem::remove(dir_ + "/data");
    auto game = Prepare();
    game->MouseMove(500, 400);
    game->Click();
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(game->Running());
    std::string out = game->Output();
    EXPECT_NE(out.find("OH SHIT. the devil fails:BACKDROP.PNG"), std::string::npos) << out;
    EXPECT_EQ(Count(out, "OH SHIT. the devil fails:BACKDROP.PNG"), 1);
    QuitGame(*game);
}

// Images of the kinds that crashed the game inside the image library, and a
// music file cut in half: the images fail as missing ones do and play goes on.
TEST_F(GameTest, BrokenImagesAndSoundsDoNotStopTheGame) {
    namespace fs = std::filesystem;
    dir_ = MakeGameDir(true);
    OwnData([](const std::string& name) { return name != "Backdrop.png" && name != "part1.ogg"; });
    // A header claiming 65535 by 65535 over the data of a small icon.
    WriteFile(dir_ + "/data/Backdrop.png", WithPngSize(SolidPng(16, 16, Rgba{9, 9, 9, 255}), 65535, 65535));
    // DXT5 claiming 4096 by 4096 in a file that holds one block; the ship is drawn from it.
    WriteFile(dir_ + "/data/Ship.dds", EncodeDds(4096, 4096, kDdsDxt5, 1, std::string(16, '\xFF')));
    for (const auto& level : fs::directory_iterator(dir_))
        if (fs::exists(level.path() / "playa.vimt"))
            Shell("sed -i 's/Texture:Ship.png:/Texture:Ship.dds:/' '" + (level.path() / "playa.vimt").string() + "'");
    std::ifstream music(std::string(GLOWCHAIN_GAME_DIR) + "/data/part1.ogg", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(music)), std::istreambuf_iterator<char>());
    WriteFile(dir_ + "/data/part1.ogg", bytes.substr(0, bytes.size() / 2));

    auto game = Prepare();
    game->MouseMove(500, 400);
    game->Click();
    std::this_thread::sleep_for(2000ms);
    EXPECT_TRUE(game->Running()) << game->Output();
    std::string out = game->Output();
    EXPECT_EQ(Count(out, "OH SHIT. the devil fails:BACKDROP.PNG\n"), 1) << out;
    EXPECT_EQ(Count(out, "OH SHIT. the devil fails:SHIP.DDS\n"), 1) << out;
    EXPECT_EQ(Count(out, "OH SHIT"), 2) << out;
    QuitGame(*game);
}

// Without a level list the definitions are read from the game folder itself,
// and play stands still. The ones put there send waves of ten or more enemies
// from the first frame, so a sweep over the whole arena would take some if it did not.
TEST_F(GameTest, WithoutALevelListTheWorldStaysFrozen) {
    namespace fs = std::filesystem;
    dir_ = MakeGameDir(true);
    fs::remove(dir_ + "/whois.vimt");
    for (const auto& entry : fs::directory_iterator(dir_ + "/level1"))
        fs::copy_file(entry.path(), dir_ + "/" + entry.path().filename().string());
    int status = -1;
    Shell("sed -i -e 's/\\(between waves in milliseconds\\):[0-9]*/\\1:1/' -e 's/\\(enemies per wave\\):[0-9]*/\\1:10/' '" +
              dir_ + "/spawn.vimt'",
          &status);
    ASSERT_EQ(status, 0);
    std::ifstream spawn(dir_ + "/spawn.vimt");
    std::string spawnText((std::istreambuf_iterator<char>(spawn)), std::istreambuf_iterator<char>());
    ASSERT_NE(spawnText.find("Least time between waves in milliseconds:1\n"), std::string::npos) << spawnText;
    ASSERT_NE(spawnText.find("Least enemies per wave:10\n"), std::string::npos) << spawnText;

    auto game = Prepare();
    game->MouseMove(500, 400);
    game->Click();
    std::this_thread::sleep_for(1000ms);
    SweepArena(*game, [&] { return game->Output().find("collision") != std::string::npos; });
    game->MouseUp();
    game->HoldKey("r", 300ms);
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(game->Running());
    EXPECT_EQ(game->Output().find("collision"), std::string::npos) << game->Output();
    QuitGame(*game);
}

TEST_F(GameTest, RandomBytesInDataFilesDoNotCrash) {
    dir_ = MakeGameDir(true);
    for (const char* name : {"enemy.vimt", "spawn.vimt", "playa.vimt"})
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            if (entry.is_directory() && std::filesystem::exists(entry.path() / name))
                WriteRandomBytes((entry.path() / name).string(), 7);
    WriteRandomBytes(dir_ + "/resolution.vimt", 11);
    auto game = Prepare();
    game->MouseMove(500, 400);
    game->Click();
    std::this_thread::sleep_for(3000ms);
    EXPECT_TRUE(game->Running()) << game->Output();
    QuitGame(*game);
}

TEST_F(GameTest, MusicIsAudibleInTheMixedOutput) {
    std::string raw;
    {
        dir_ = MakeGameDir(true);
        raw = dir_ + "/out.raw";
        auto game = Prepare({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw});
        std::this_thread::sleep_for(3000ms);
        QuitGame(*game);
    }
    std::vector<int16_t> pcm = ReadRawStereo(raw);
    size_t frames = pcm.size() / 2;
    ASSERT_GT(frames, 44100u) << "at least a second of stereo output";
    // The second half: the first music layer plays at full volume at the start.
    EXPECT_GT(MeasureLevels(pcm.data() + frames / 2 * 2, frames - frames / 2, 2, 32768.0).rms, -40.0);
}

// Without the music only the effects are heard: the first sound after a chain
// starts is the first note of the scale.
TEST_F(GameTest, NotesFollowAChain) {
    dir_ = MakeGameDir(true);
    OwnData([](const std::string& name) { return name.rfind("part", 0) != 0; });
    std::string raw = dir_ + "/out.raw";
    auto game = Prepare({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw});
    game->MouseMove(512, 384);
    game->Click();
    // Holding still afterwards: nothing else sounds before the note has been measured.
    ASSERT_TRUE(SweepUntil(*game, "collision", 1000ms)) << "no enemy was taken in a minute of sweeping";
    std::this_thread::sleep_for(500ms);
    QuitGame(*game);

    std::vector<int16_t> pcm = ReadRawStereo(raw);
    std::vector<float> left;
    for (size_t i = 0; i < pcm.size(); i += 2) left.push_back(pcm[i] / 32768.0f);
    size_t first = 0;
    while (first < left.size() && std::fabs(left[first]) < 0.02f) ++first;
    ASSERT_LT(first, left.size()) << "nothing was heard";
    Sound note = DecodeOgg(std::string(GLOWCHAIN_GAME_DIR) + "/data/scale/01.ogg");
    ASSERT_TRUE(note.decoded);
    double want = Fundamental(note.mono, note.rate);
    // Within the first 63 ms: notes are spaced 100 ms apart in game time, but the
    // device's 23 ms buffers can bring the next one closer in the output.
    double heard = Fundamental(left, 44100, first, 1536);
    ASSERT_GT(want, 0);
    EXPECT_NEAR(heard / want, 1.0, 0.03) << "heard " << heard << " Hz, the first note is " << want << " Hz";
}

// ---- Pause and fullscreen ---------------------------------------------------

// Clicks the splash screen away in the corner, where no enemy comes, and waits
// for play to show: clicks again until the time display changes twice running
// (the first picture of the splash screen changes it once).
void StartPlay(GameProcess& game) {
    auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
        Image splash = game.Screenshot();
        if (splash.width > 0 && LitShare(splash, 0, 0, splash.width, splash.height) > 0.3) break;
        std::this_thread::sleep_for(200ms);
    }
    game.MouseMove(1000, 20);
    for (int attempt = 0; attempt < 5; ++attempt) {
        game.Click();
        std::this_thread::sleep_for(500ms);
        Image a = game.Screenshot();
        std::this_thread::sleep_for(300ms);
        Image b = game.Screenshot();
        std::this_thread::sleep_for(300ms);
        Image c = game.Screenshot();
        if (a.width > 0 && a.width == b.width && b.width == c.width && TimeDisplayChange(a, b) > 0.0 &&
            TimeDisplayChange(b, c) > 0.0)
            return;
    }
    ADD_FAILURE() << "play did not start\n" << game.Output();
}

TEST_F(GameTest, PFreezesThePictureAndResumesIt) {
    auto game = Start();
    StartPlay(*game);
    ExpectPlaying(*game, true, "playing");
    Image playing = game->Screenshot();
    game->HoldKey("p", 200ms);
    std::this_thread::sleep_for(500ms);
    Image paused = game->Screenshot();
    // The panel sits over the middle of the playfield.
    EXPECT_GT(MeanDifference(playing, paused, 320, 300, 700, 460), 10.0);
    ExpectPlaying(*game, false, "paused by P");
    game->HoldKey("p", 200ms);
    std::this_thread::sleep_for(500ms);
    ExpectPlaying(*game, true, "resumed by P");
    // Escape quits at once, also while paused.
    game->HoldKey("p", 200ms);
    std::this_thread::sleep_for(500ms);
    QuitGame(*game);
}

// Quitting can race the audio device's thread: repeated, with both drivers.
TEST_F(GameTest, EscapeWhilePausedExitsCleanly) {
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        dir_ = MakeGameDir(true);
        auto game = run % 2 ? Prepare({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + dir_ + "/out.raw"}) : Prepare();
        StartPlay(*game);
        game->HoldKey("p", 200ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(300 + 400 * run));
        QuitGame(*game);
    }
}

TEST_F(GameTest, LosingTheFocusPausesUntilP) {
    auto game = Start();
    StartPlay(*game);
    Shell("xdotool windowfocus --sync " + window_);
    ExpectPlaying(*game, true, "focus on the game");
    OtherWindow other;
    ASSERT_NE(other.Id(), "");
    Shell("xdotool windowfocus --sync " + other.Id());
    std::this_thread::sleep_for(500ms);
    ExpectPlaying(*game, false, "focus on another window");
    // Getting the focus back does not resume; P does.
    Shell("xdotool windowfocus --sync " + window_);
    std::this_thread::sleep_for(300ms);
    ExpectPlaying(*game, false, "focus back");
    game->HoldKey("p", 200ms);
    std::this_thread::sleep_for(500ms);
    ExpectPlaying(*game, true, "resumed by P");
    QuitGame(*game);
}

// F11 and Alt+Enter, on the splash screen, in play and paused: the screen's
// size with the playfield over all of it, then the window's 1024 by 768 again.
TEST_F(GameTest, FullscreenToggleFillsTheScreenAndComesBack) {
    auto game = Start();
    WindowManager wm;
    ASSERT_TRUE(wm.Running());
    game->MouseMove(1000, 20);
    auto toggle = [&](const std::string& keys, std::pair<int, int> want, const char* when) {
        game->HoldKey(keys, 200ms);
        std::this_thread::sleep_for(1200ms);
        EXPECT_EQ(game->WindowSize(), want) << when;
        Image shot = game->Screenshot();
        ASSERT_EQ(std::make_pair(shot.width, shot.height), want) << when;
        const int w = shot.width, h = shot.height;
        EXPECT_GT(LitShare(shot, 0, 0, w / 2, h / 2), 0.2) << when;
        EXPECT_GT(LitShare(shot, w / 2, 0, w, h / 2), 0.2) << when;
        EXPECT_GT(LitShare(shot, 0, h / 2, w / 2, h), 0.2) << when;
        EXPECT_GT(LitShare(shot, w / 2, h / 2, w, h), 0.2) << when;
    };
    const std::pair<int, int> screen(1280, 1024), window(1024, 768);
    toggle("F11", screen, "splash, F11");
    toggle("F11", window, "splash, F11 again");

    StartPlay(*game);
    toggle("alt+Return", screen, "playing, Alt+Enter");
    ExpectPlaying(*game, true, "playing in fullscreen");
    game->HoldKey("p", 200ms);
    std::this_thread::sleep_for(500ms);
    ExpectPlaying(*game, false, "paused in fullscreen");
    toggle("alt+Return", window, "paused, Alt+Enter again");
    ExpectPlaying(*game, false, "paused, back in the window");
    QuitGame(*game);
}

std::vector<int> ResultTotals(const std::string& output) {
    std::vector<int> totals;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        auto at = line.find(" total ");
        if (line.rfind("result: level ", 0) == 0 && at != std::string::npos) totals.push_back(std::stoi(line.substr(at + 7)));
    }
    return totals;
}

// Left alone after the click, the game shows its end caption at 300 s and quits
// by itself at 306 s. With two short games before it, ended by Escape and by
// closing the window, the table holds all three in rank order, and the next
// start shows the best on its splash screen.
TEST_F(GameTest, EndsByItselfAfterThreeHundredAndSixSeconds) {
    const std::string home = TempDir();
    const std::vector<std::string> env = {"XDG_DATA_HOME=" + home + "/data", "XDG_CONFIG_HOME=" + home + "/config"};
    const std::string table = home + "/data/glowchain/scores.txt";
    std::vector<int> totals;
    Image emptySplash;
    {
        auto game = Start(true, env);
        std::this_thread::sleep_for(1500ms);
        emptySplash = game->Screenshot();
        StartPlay(*game);
        SweepArena(*game, [] { return false; });
        QuitGame(*game);
        totals = ResultTotals(game->Output());
        ASSERT_EQ(totals.size(), 1u) << game->Output();
    }
    {
        auto game = Start(true, env);
        StartPlay(*game);
        Shell(std::string(GLOWCHAIN_CLOSEWIN) + " " + window_);
        EXPECT_EQ(game->WaitExit(15s), 0) << game->Output();
        std::vector<int> more = ResultTotals(game->Output());
        ASSERT_EQ(more.size(), 1u) << game->Output();
        totals.push_back(more[0]);
    }

    auto game = Start(true, env);
    StartPlay(*game);
    // The game's clock starts at the click, which came at least the 1.1 s of
    // StartPlay's own checks before it returned.
    const auto started = std::chrono::steady_clock::now() - 1100ms;
    std::this_thread::sleep_until(started + 296s);
    ASSERT_TRUE(game->Running()) << game->Output();
    Image before = game->Screenshot();
    std::this_thread::sleep_until(started + 302s);
    Image during = game->Screenshot();
    const std::vector<CaptionPixel> end = CaptionImage("Text end.png");
    EXPECT_LT(ShareShown(before, end), 0.5);
    EXPECT_GT(ShareShown(during, end), 0.9) << "the end caption should show";
    int status = game->WaitExit(30s);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(status, 0) << game->Output();
    EXPECT_GT(seconds, 303.0);
    EXPECT_LT(seconds, 312.0);

    std::vector<int> last = ResultTotals(game->Output());
    ASSERT_EQ(last.size(), 1u) << game->Output();
    totals.push_back(last[0]);
    std::stable_sort(totals.begin(), totals.end(), std::greater<int>());
    EXPECT_EQ(ScoreTableTotals(table), totals);

    auto next = Start(true, env);
    std::this_thread::sleep_for(1500ms);
    Image bestSplash = next->Screenshot();
    ASSERT_EQ(bestSplash.width, emptySplash.width);
    // The best total in the heading row of the splash screen's panel.
    EXPECT_GT(MeanDifference(emptySplash, bestSplash, 500, 275, 900, 335), 4.0);
    QuitGame(*next);
}

}  // namespace

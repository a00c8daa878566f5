// The game's sound through SDL's audio drivers: a missing one stops the game
// before its window, the disk driver lets us listen to the mix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <thread>
#include <vector>

#include "tests/support/game_process.h"
#include "tests/support/play_checks.h"
#include "tests/support/sound_analysis.h"

using namespace std::chrono_literals;

TEST(Audio, WithoutAnAudioDeviceTheGameStopsBeforeOpeningItsWindow) {
    std::string dir = MakeGameDir(false);
    GameProcess game(dir, {"SDL_AUDIODRIVER=nosuchdriver"});
    EXPECT_EQ(game.WaitExit(20s), 255) << game.Output();
    std::string out = game.Output();
    std::smatch match;
    // The error is the last thing the game says: nothing of the window follows.
    ASSERT_TRUE(std::regex_search(out, match, std::regex("FMOD error! \\((-?[0-9]+)\\) ([^\n]+)\n$"))) << out;
    EXPECT_NE(match[1].str(), "0");
    EXPECT_NE(match[2].str(), "Unknown error.");
}

// One tone per music layer; a second holds whole periods of each, so the layers loop cleanly.
const double kLayerHz[3] = {440.0, 660.0, 880.0};

// A game folder with nothing but the three layers' tones in it.
std::string ToneMusicDir() {
    std::string dir = MakeGameDir(false);
    for (int k = 0; k < 3; ++k) {
        int status = -1;
        Shell("mkdir -p " + dir + "/data && sox -n -r 44100 -c 2 " + dir + "/data/part" + std::to_string(k + 1) +
                  ".ogg synth 1 sine " + std::to_string(static_cast<int>(kLayerHz[k])) + " vol 0.5 2>&1",
              &status);
        EXPECT_EQ(status, 0) << "sox could not write the music layers";
    }
    return dir;
}

TEST(Audio, TheDiskDriverHearsTheFirstMusicLayerAtRest) {
    std::string dir = ToneMusicDir();
    const double* hz = kLayerHz;
    std::string raw = dir + "/out.raw";
    GameProcess game(dir, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw});
    ASSERT_NE(game.WaitForWindow(20s), "") << game.Output();

    // Wait for a second and a half of music after the first frame set the mix.
    const size_t kWindow = 44100;
    std::vector<int16_t> samples;
    size_t first = 0;
    auto end = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < end) {
        samples = ReadRawStereo(raw);
        size_t frames = samples.size() / 2;
        for (first = 0; first < frames && samples[2 * first] == 0; ++first) {
        }
        if (first + kWindow + 22050 <= frames) break;
        std::this_thread::sleep_for(200ms);
    }
    QuitGame(game, 10s);
    ASSERT_LE(first + kWindow + 22050, samples.size() / 2) << "too little audio was written";

    // Skip the first half second, then a second of music: layer 1 only, at full volume.
    size_t from = first + 22050;
    EXPECT_NEAR(ToneLevel(samples, from, kWindow, hz[0]), 0.5, 0.05);
    EXPECT_LT(ToneLevel(samples, from, kWindow, hz[1]), 0.005);
    EXPECT_LT(ToneLevel(samples, from, kWindow, hz[2]), 0.005);
}

// A played game: the music at rest on the splash screen, then chains swept for
// twenty seconds, with their notes, launches and pickups over the rising music.
// Nothing may reach full scale (each such sample is a click), and the music
// must still be heard at rest.
TEST(Audio, ChainsSweptForTwentySecondsNeverReachFullScale) {
    std::string dir = MakeGameDir(true);
    std::string raw = dir + "/out.raw";
    GameProcess game(dir, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw});
    ASSERT_NE(game.WaitForWindow(30s), "") << game.Output();
    std::this_thread::sleep_for(4s);
    // The disk driver writes in real time: the file's length marks the click.
    std::error_code ec;
    const size_t clickFrame = std::filesystem::file_size(raw, ec) / 4;
    game.MouseMove(512, 384);
    game.Click();
    // A chain every two rows, for twenty seconds and until a few enemies were shot
    // (on a slow machine they can take longer to come), a minute at most.
    auto started = std::chrono::steady_clock::now();
    auto enough = [&] {
        auto elapsed = std::chrono::steady_clock::now() - started;
        return elapsed >= 60s || (elapsed >= 20s && Count(game.Output(), " in select chain ") >= 3);
    };
    while (!SweepArena(game, enough, 2)) {
    }
    game.MouseUp();
    const size_t sweptFrame = std::filesystem::file_size(raw, ec) / 4;
    std::this_thread::sleep_for(1s);
    QuitGame(game);
    std::string out = game.Output();

    std::vector<int16_t> pcm = ReadRawStereo(raw);
    size_t frames = pcm.size() / 2;
    size_t first = 0;
    while (first < frames && pcm[2 * first] == 0 && pcm[2 * first + 1] == 0) ++first;
    // Rest: from half a second after the music began to the click.
    const size_t restFrom = first + 22050;
    ASSERT_LT(restFrom + 44100, clickFrame) << "less than a second of music at rest";
    ASSERT_LE(sweptFrame, frames);
    Levels rest = MeasureLevels(pcm.data() + 2 * restFrom, clickFrame - restFrom, 2, 32768.0);
    Levels play = MeasureLevels(pcm.data() + 2 * clickFrame, sweptFrame - clickFrame, 2, 32768.0);

    long fullScale = 0, clicks = 0;
    bool inRun = false;
    for (int16_t v : pcm) {
        bool full = v >= 32767 || v <= -32767;
        fullScale += full;
        clicks += full && !inRun;
        inRun = full;
    }
    int shot = Count(out, " in select chain ");
    std::printf("music at rest: RMS %.1f dBFS, peak %.1f dBFS; during chains: RMS %.1f dBFS, peak %.1f dBFS; "
                "%d chained enemies shot, %ld samples at full scale in %ld runs\n",
                rest.rms, rest.peak, play.rms, play.peak, shot, fullScale, clicks);

    EXPECT_GE(shot, 3) << "the sweeps built too few chains";
    EXPECT_EQ(fullScale, 0);
    EXPECT_GT(rest.rms, -26.0) << "the music at rest should be heard";
}

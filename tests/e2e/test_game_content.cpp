// The real game over broken, missing or random content, and what it sounds like.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "tests/e2e/game_test.h"
#include "tests/support/files.h"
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
    const std::string bytes = ReadWholeFile(std::string(GLOWCHAIN_GAME_DIR) + "/data/part1.ogg");
    WriteFile(dir_ + "/data/part1.ogg", bytes.substr(0, bytes.size() / 2));

    auto game = Prepare();
    game->MouseMove(500, 400);
    game->Click();
    // The ship's image is read with the first frame of play, which a loaded
    // machine may be a while at drawing.
    EXPECT_TRUE(game->WaitForOutput("OH SHIT. the devil fails:SHIP.DDS\n", 60s)) << game->Output();
    std::this_thread::sleep_for(1000ms);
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
    const std::string spawnText = ReadWholeFile(dir_ + "/spawn.vimt");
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

}  // namespace

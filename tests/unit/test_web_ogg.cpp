// The web build's Ogg Vorbis decoder (stb_vorbis) against the desktop's
// (libvorbisfile) on the game's own sounds.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/ogg_decoder.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace {

// Runs each sound through two decoders behind one interface and compares what comes out. A helper
// opens a file with the opener it is given, reads it to the end, rewinds and reads the start
// again, gathering everything in one record. One test compares these records for the sounds in the
// game's data folder, the other checks that both openers refuse bad files with the same result
// code.
struct sDecoded {
    int rate = 0, channels = 0;
    int64_t frames = 0;         // what the file says
    std::vector<float> samples;  // everything Read gives, interleaved
    std::vector<float> again;    // the first frames after Rewind
};

// A failed open is recorded as a test failure and returns an empty record; its zero frames then
// stop the caller at its own assertion.
sDecoded DecodeAll(cOggDecoder* (*open)(const char*, int&), const std::string& path) {
    sDecoded d;
    int result = -1;
    std::unique_ptr<cOggDecoder> ogg(open(path.c_str(), result));
    EXPECT_EQ(result, kMixerOk);
    if (!ogg) return d;
    d.rate = ogg->rate;
    d.channels = ogg->channels;
    d.frames = ogg->frames;
    // Read counts in frames, not floats: 4096 frames of two channels fill all 8192 floats, so this
    // size holds for at most two channels.
    std::vector<float> block(4096 * 2);
    for (;;) {
        long got = ogg->Read(block.data(), 4096);
        if (got <= 0) {
            // Zero or less ends the loop, but only the end marker is expected, so a decoding error
            // fails the test instead of passing as a short file.
            EXPECT_EQ(got, kOggEnd);
            break;
        }
        d.samples.insert(d.samples.end(), block.begin(), block.begin() + got * d.channels);
    }
    EXPECT_TRUE(ogg->Rewind());
    long got = ogg->Read(block.data(), 1000);
    // One call may give fewer than the 1000 frames asked for; only those received are kept.
    if (got > 0) d.again.assign(block.begin(), block.begin() + got * d.channels);
    return d;
}

}  // namespace

TEST(WebOgg, StbVorbisDecodesTheGameSoundsLikeVorbisFile) {
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(std::string(GLOWCHAIN_GAME_DIR) + "/data")) {
        if (entry.path().extension() != ".ogg") continue;
        SCOPED_TRACE(entry.path().string());
        ++count;
        sDecoded desktop = DecodeAll(OpenVorbisFile, entry.path().string());
        sDecoded web = DecodeAll(OpenStbVorbis, entry.path().string());
        EXPECT_EQ(web.rate, desktop.rate);
        EXPECT_EQ(web.channels, desktop.channels);
        EXPECT_EQ(web.frames, desktop.frames);
        ASSERT_GT(desktop.frames, 0);
        EXPECT_EQ(static_cast<int64_t>(desktop.samples.size()), desktop.frames * desktop.channels);
        // This must stop the test, since the loop below indexes both arrays by the web decoder's
        // length.
        ASSERT_EQ(web.samples.size(), desktop.samples.size()) << "the decoded lengths differ";
        // The two decoders round differently, far below what can be heard.
        double worst = 0;
        for (size_t i = 0; i < web.samples.size(); ++i)
            worst = std::max(worst, static_cast<double>(std::fabs(web.samples[i] - desktop.samples[i])));
        EXPECT_LT(worst, 1e-3);
        // Back at the start, both give the first frames again.
        ASSERT_FALSE(web.again.empty());
        // The decoder is compared with its own first pass, so the tolerance is much tighter than
        // between the two decoders.
        for (size_t i = 0; i < web.again.size(); ++i) ASSERT_NEAR(web.again[i], web.samples[i], 1e-6) << i;
    }
    // Without the count, a folder with no sounds in it would pass: 3 + 2 + 13 = 18. Adding or
    // removing a sound means changing it.
    EXPECT_EQ(count, 18) << "three music layers, two effects and thirteen notes";
}

TEST(WebOgg, MissingAndBrokenFilesAreRefusedAlike) {
    std::string dir = TempDir();
    // The text begins with the marker of an Ogg page, so a check of the first four bytes alone
    // would accept it.
    WriteFile(dir + "/broken.ogg", "OggS but nothing after it");
    WriteFile(dir + "/empty.ogg", "");
    for (const std::string name : {"missing.ogg", "broken.ogg", "empty.ogg"}) {
        SCOPED_TRACE(name);
        // Both start as success, so an opener that fails without setting its result is caught
        // below.
        int desktopResult = kMixerOk, webResult = kMixerOk;
        std::unique_ptr<cOggDecoder> desktop(OpenVorbisFile((dir + "/" + name).c_str(), desktopResult));
        std::unique_ptr<cOggDecoder> web(OpenStbVorbis((dir + "/" + name).c_str(), webResult));
        EXPECT_EQ(desktop, nullptr);
        EXPECT_EQ(web, nullptr);
        EXPECT_EQ(webResult, desktopResult);
        EXPECT_NE(webResult, kMixerOk);
    }
}

// The web build's Ogg Vorbis decoder (stb_vorbis) against the desktop's
// (libvorbisfile) on the game's own sounds.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/ogg_decoder.h"
#include "tests/support/files.h"
#include "tools/fixtures/ogg_tone.h"

namespace fs = std::filesystem;

namespace {

// One decoder's whole view of a file, kept so that two decoders can be compared field by field.
// samples counts floats, so it should hold frames * channels of them.
struct sDecoded {
    int rate = 0, channels = 0;
    int64_t frames = 0;         // what the file says
    std::vector<float> samples;  // everything Read gives, interleaved
    std::vector<float> again;    // the first frames after Rewind
};

// Takes the opener as an argument so that both decoders go through exactly the same calls. If the
// file does not open, the result keeps its zeros and the caller's check on frames ends the test.
// The checks in here are EXPECT because ASSERT cannot be used in a function that returns a value.
sDecoded DecodeAll(cOggDecoder* (*open)(const char*, int&), const std::string& path) {
    sDecoded d;
    int result = -1;
    std::unique_ptr<cOggDecoder> ogg(open(path.c_str(), result));
    EXPECT_EQ(result, kMixerOk);
    if (!ogg) return d;
    d.rate = ogg->rate;
    d.channels = ogg->channels;
    d.frames = ogg->frames;
    // Read counts frames while the vector counts floats: this has room for 4096 frames of one or
    // two channels.
    std::vector<float> block(4096 * 2);
    for (;;) {
        long got = ogg->Read(block.data(), 4096);
        // An error code also leaves the loop, so a broken decode fails the check below instead of
        // spinning.
        if (got <= 0) {
            EXPECT_EQ(got, kOggEnd);
            break;
        }
        // A read may give fewer frames than asked for, so just the filled part of the block is
        // taken.
        d.samples.insert(d.samples.end(), block.begin(), block.begin() + got * d.channels);
    }
    // The decoder stands at the end here, so this checks coming back from there and not merely a
    // rewind near the start.
    EXPECT_TRUE(ogg->Rewind());
    long got = ogg->Read(block.data(), 1000);
    if (got > 0) d.again.assign(block.begin(), block.begin() + got * d.channels);
    return d;
}

}  // namespace

TEST(WebOgg, StbVorbisDecodesTheGameSoundsLikeVorbisFile) {
    // Without the count, a moved or empty data directory would pass with nothing compared.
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
        // Has to stop the test: the loop below indexes both vectors by the length of one.
        ASSERT_EQ(web.samples.size(), desktop.samples.size()) << "the decoded lengths differ";
        // The two decoders round differently, far below what can be heard.
        double worst = 0;
        // Keeps the largest difference, so a bad file gives one failure with its size instead of
        // one for each sample.
        for (size_t i = 0; i < web.samples.size(); ++i)
            worst = std::max(worst, static_cast<double>(std::fabs(web.samples[i] - desktop.samples[i])));
        EXPECT_LT(worst, 1e-3);
        // Back at the start, both give the first frames again.
        ASSERT_FALSE(web.again.empty());
        // The same decoder is compared with its own first pass, so the tolerance is far tighter
        // than between the two decoders.
        for (size_t i = 0; i < web.again.size(); ++i) ASSERT_NEAR(web.again[i], web.samples[i], 1e-6) << i;
    }
    EXPECT_EQ(count, 18) << "three music layers, two effects and thirteen notes";
}

TEST(WebOgg, MissingAndBrokenFilesAreRefusedAlike) {
    std::string dir = TempDir();
    WriteFile(dir + "/broken.ogg", "OggS but nothing after it");
    WriteFile(dir + "/empty.ogg", "");
    for (const std::string name : {"missing.ogg", "broken.ogg", "empty.ogg"}) {
        SCOPED_TRACE(name);
        // Both start as success, so an opener that returned null without setting a result would
        // fail the last check.
        int desktopResult = kMixerOk, webResult = kMixerOk;
        std::unique_ptr<cOggDecoder> desktop(OpenVorbisFile((dir + "/" + name).c_str(), desktopResult));
        std::unique_ptr<cOggDecoder> web(OpenStbVorbis((dir + "/" + name).c_str(), webResult));
        EXPECT_EQ(desktop, nullptr);
        EXPECT_EQ(web, nullptr);
        EXPECT_EQ(webResult, desktopResult);
        EXPECT_NE(webResult, kMixerOk);
    }
}

// Lengths in the comment header that stb_vorbis would allocate by unchecked
// (the count overflows its allocation size and it writes past the end): such
// a file is refused before stb_vorbis sees it, a sound one still opens.
TEST(WebOgg, CommentHeadersThatClaimMoreThanTheyHoldAreRefused) {
    std::string dir = TempDir();
    ASSERT_TRUE(WriteToneOgg(dir + "/tone.ogg", 44100, 1, 4410, 441, 0.3f));
    std::string bytes;
    {
        std::ifstream in(dir + "/tone.ogg", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A Vorbis comment header starts with packet type 3 and the word vorbis, seven bytes in all.
    // The vendor length, the vendor string and the number of comments follow.
    size_t header = bytes.find("\x03vorbis");
    ASSERT_NE(header, std::string::npos);
    // Reads four bytes, lowest first. Each goes through unsigned char because a plain char of 0x80
    // or more may be negative and would set the higher bits as well.
    auto le32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
    };
    const size_t vendorAt = header + 7;
    // With a vendor string of 20 bytes, for example, the count lies 24 bytes after vendorAt.
    const size_t countAt = vendorAt + 4 + le32(vendorAt);
    // Works on a copy, so each case differs from the good file in one field.
    auto with = [&](size_t at, uint32_t value) {
        std::string changed = bytes;
        for (int i = 0; i < 4; ++i) changed[at + i] = static_cast<char>(value >> (8 * i));
        return changed;
    };
    // 0x40000000 entries of 4 or 8 bytes come to 2^32 or 2^33, both 0 in 32 bits. The cut file
    // ends just before the count.
    const struct { const char* name; std::string bytes; bool opens; } cases[] = {
        {"sound.ogg", bytes, true},
        {"count.ogg", with(countAt, 0x40000000u), false},
        {"count_max.ogg", with(countAt, 0xffffffffu), false},
        {"count_more.ogg", with(countAt, le32(countAt) + 1), false},  // one more than it holds
        {"vendor.ogg", with(vendorAt, 0xffffffffu), false},
        {"cut.ogg", bytes.substr(0, countAt), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir + "/" + c.name, c.bytes);
        int result = -1;
        std::unique_ptr<cOggDecoder> web(OpenStbVorbis((dir + "/" + c.name).c_str(), result));
        EXPECT_EQ(web != nullptr, c.opens);
        EXPECT_EQ(result, c.opens ? kMixerOk : kMixerErrFormat);
        if (web) {
            std::vector<float> block(4096);
            EXPECT_GT(web->Read(block.data(), 4096), 0);  // read from the top: the check left the file there
        }
    }
}

// The mixer rendered directly, without a device, on Ogg files made here.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/limiter.h"
#include "audio/mixer.h"
#include "tests/support/bad_files.h"
#include "tests/support/files.h"
#include "tools/fixtures/ogg_tone.h"

namespace {

using Frames = std::vector<int16_t>;  // interleaved stereo

constexpr float kFull = 32767.0f;
// The limiter delays everything: a frame mixed now leaves this many frames later,
// and what leaves before that is still the sound mixed before now.
constexpr size_t kLatency = kLimiterLookahead;

int Peak(const Frames& f, int chan, size_t from, size_t to) {
    int peak = 0;
    for (size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(static_cast<int>(f[2 * i + chan])));
    return peak;
}

// Upward crossings with hysteresis, so coding noise near zero is not counted.
int RisingCrossings(const Frames& f, int chan, size_t from, size_t to) {
    int count = 0;
    bool low = false;
    for (size_t i = from; i < to; ++i) {
        int v = f[2 * i + chan];
        if (v < -3000) low = true;
        if (low && v > 3000) {
            ++count;
            low = false;
        }
    }
    return count;
}

// Ogg's page checksum: CRC-32 with polynomial 0x04C11DB7, most significant bit first.
std::uint32_t OggCrc(const std::string& page) {
    std::uint32_t crc = 0;
    for (unsigned char byte : page) {
        crc ^= static_cast<std::uint32_t>(byte) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// The file with the granule position of its last page, which gives the length
// the file claims, replaced.
std::string WithLastGranule(std::string bytes, std::uint64_t granule) {
    std::size_t page = bytes.rfind("OggS");
    for (int i = 0; i < 8; ++i) bytes[page + 6 + i] = static_cast<char>(granule >> (8 * i));
    for (int i = 0; i < 4; ++i) bytes[page + 22 + i] = 0;
    std::uint32_t crc = OggCrc(bytes.substr(page));
    for (int i = 0; i < 4; ++i) bytes[page + 22 + i] = static_cast<char>(crc >> (8 * i));
    return bytes;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class MixerTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = TempDir();
        ASSERT_EQ(MixerCreate(&system_), kMixerOk);
        ASSERT_EQ(MixerInit(system_, 100, kMixerInitNoOutput), kMixerOk);
    }
    void TearDown() override { MixerClose(system_); }

    std::string Tone(const std::string& name, int rate, int chans, long frames, double hz, float amp,
                     float otherGain = 1.0f) {
        std::string path = dir_ + "/" + name;
        EXPECT_TRUE(WriteToneOgg(path, rate, chans, frames, hz, amp, otherGain));
        return path;
    }
    MixerSound* Load(const std::string& path, bool stream, unsigned mode = 0) {
        MixerSound* sound = nullptr;
        int result = stream ? MixerCreateStream(system_, path.c_str(), mode, &sound)
                            : MixerCreateSample(system_, path.c_str(), mode, &sound);
        EXPECT_EQ(result, kMixerOk) << path;
        return sound;
    }
    Frames Render(int frames) {
        Frames out(2 * static_cast<size_t>(frames));
        MixerRender(system_, out.data(), frames);
        return out;
    }

    MixerSystem* system_ = nullptr;
    std::string dir_;
};

TEST_F(MixerTest, VolumeIsLinearClampedAndImmediate) {
    MixerSound* tone = Load(Tone("tone.ogg", 44100, 2, 8820, 441, 0.5f), false);
    MixerChannel* channel = nullptr;
    ASSERT_EQ(MixerPlay(system_, kMixerChannelFree, tone, &channel), kMixerOk);
    EXPECT_EQ(MixerChannelVolume(channel), 1.0f);
    Frames full = Render(8000);
    ASSERT_GT(Peak(full, 0, 0, 8000), 0.45f * kFull);

    const struct { float set, heard; } cases[] = {
        {0.5f, 0.5f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        ASSERT_EQ(MixerPlay(system_, kMixerChannelReuse, tone, &channel), kMixerOk);  // restarts at volume 1
        // Half the buffer at full volume, then the new volume from the very next
        // mixed frame, heard after the limiter's delay.
        Frames first = Render(4000);
        MixerSetVolume(channel, c.set);
        EXPECT_EQ(MixerChannelVolume(channel), c.heard);
        Frames second = Render(4000);
        int worst = 0;
        for (size_t i = 2 * kLatency; i < first.size(); ++i) worst = std::max(worst, std::abs(first[i] - full[i]));
        for (size_t i = 0; i < second.size(); ++i) {
            float gain = i < 2 * kLatency ? 1.0f : c.heard;
            int want = static_cast<int>(std::lround(full[first.size() + i] * gain));
            worst = std::max(worst, std::abs(second[i] - want));
        }
        EXPECT_LE(worst, 1);
    }
}

// A cosine of whole periods starts and ends at its peak, so a gap or a jump at
// the seam would show at once; comparing against the ideal wave over several
// passes also catches frames lost or repeated there.
TEST_F(MixerTest, LoopsContinueAcrossTheSeamAndOneShotsEnd) {
    const long kLength = 4400;  // 44 periods of 441 Hz, longer than a stream's decode buffer
    std::string path = dir_ + "/loop.ogg";
    ASSERT_TRUE(WriteOgg(path, 44100, 2, kLength, [](long i, int) {
        return 0.5f * static_cast<float>(std::cos(2.0 * M_PI * 441.0 * static_cast<double>(i) / 44100.0));
    }));
    const struct { const char* name; bool stream; unsigned mode; bool loops; } cases[] = {
        {"looping stream", true, kMixerLoop | kMixerSoftware | kMixerExactLength, true},
        {"looping sample", false, kMixerLoop, true},
        {"one-shot stream", true, kMixerSoftware, false},
        {"one-shot sample", false, kMixerSoftware | kMixerExactLength, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MixerSound* sound = Load(path, c.stream, c.mode);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(MixerSoundFrames(sound), kLength);
        MixerChannel* channel = nullptr;
        MixerPlay(system_, kMixerChannelFree, sound, &channel);
        const int kRendered = 3 * kLength + 500;
        Frames out = Render(kRendered);
        int heard = c.loops ? kRendered - static_cast<int>(kLatency) : kLength;
        int worst = 0;
        for (int i = 0; i < heard; ++i) {
            float ideal = 0.5f * kFull * static_cast<float>(std::cos(2.0 * M_PI * 441.0 * i / 44100.0));
            worst = std::max(worst, static_cast<int>(std::fabs(out[2 * (kLatency + i)] - ideal)));
        }
        EXPECT_LT(worst, 0.05f * kFull);
        if (!c.loops) {
            EXPECT_EQ(Peak(out, 0, kLatency + kLength, kRendered), 0);
        }
        EXPECT_EQ(MixerChannelPlaying(channel), c.loops);
        MixerSetVolume(channel, 0.0f);  // out of the way of the next case
        Render(kLatency);
    }
}

TEST_F(MixerTest, OtherRatesAndMonoPlayAtTheRightPitchAndSpeed) {
    const struct { int rate, chans; bool stream; } cases[] = {
        {22050, 1, false}, {22050, 1, true}, {48000, 2, false}, {48000, 2, true}, {44100, 1, false}, {32000, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.chans << " channels, stream " << c.stream);
        std::string name = std::to_string(c.rate) + "_" + std::to_string(c.chans) + ".ogg";
        // Half a second of 441 Hz; a stereo file carries the right channel at half level.
        MixerSound* sound = Load(Tone(name, c.rate, c.chans, c.rate / 2, 441, 0.5f, 0.5f), c.stream);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(MixerSoundRate(sound), c.rate);
        EXPECT_EQ(MixerSoundChannels(sound), c.chans);
        MixerChannel* channel = nullptr;
        MixerPlay(system_, kMixerChannelFree, sound, &channel);
        Frames out = Render(22046);
        EXPECT_TRUE(MixerChannelPlaying(channel));
        Render(8);
        EXPECT_FALSE(MixerChannelPlaying(channel)) << "half a second lasts 22050 output frames";

        EXPECT_NEAR(RisingCrossings(out, 0, 1000, 21000), 200, 1);  // 20000 frames of 441 Hz
        int left = Peak(out, 0, 1000, 21000);
        int right = Peak(out, 1, 1000, 21000);
        EXPECT_NEAR(left, 0.5f * kFull, 0.05f * kFull);
        EXPECT_NEAR(right, c.chans == 1 ? left : left / 2, 0.03f * kFull);
    }
}

TEST_F(MixerTest, ReuseCutsThePreviousSoundAndKeepsTheHandle) {
    MixerSound* low = Load(Tone("low.ogg", 44100, 2, 22050, 441, 0.5f), false);
    MixerSound* high = Load(Tone("high.ogg", 44100, 1, 22050, 882, 0.3f), false);

    // The high tone alone, for comparison.
    MixerChannel* channel = nullptr;
    MixerPlay(system_, kMixerChannelFree, high, &channel);
    Frames alone = Render(5000);
    MixerSetVolume(channel, 0.0f);

    MixerChannel* reused = nullptr;
    ASSERT_EQ(MixerPlay(system_, kMixerChannelReuse, low, &reused), kMixerOk);  // empty handle: a free channel
    ASSERT_NE(reused, nullptr);
    EXPECT_NE(reused, channel);
    Render(1000);
    MixerChannel* before = reused;
    ASSERT_EQ(MixerPlay(system_, kMixerChannelReuse, high, &reused), kMixerOk);
    EXPECT_EQ(reused, before);
    EXPECT_EQ(MixerChannelSound(reused), high);
    EXPECT_EQ(MixerChannelStarts(reused), 2);
    EXPECT_EQ(MixerCountPlaying(system_, low), 0);
    Frames after = Render(5000);
    // The low tone mixed before the cut still leaves the delay; nothing of it after.
    EXPECT_TRUE(std::equal(after.begin() + 2 * kLatency, after.end(), alone.begin() + 2 * kLatency));
}

TEST_F(MixerTest, FreeStartsASecondChannelAndLoudMixesAreLimited) {
    const struct { float amp; bool limited; } cases[] = {{0.3f, false}, {0.9f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amp);
        MixerSound* tone = Load(Tone(c.limited ? "loud.ogg" : "quiet.ogg", 44100, 2, 22050, 441, c.amp), false);
        MixerChannel* first = nullptr;
        MixerChannel* second = nullptr;
        MixerPlay(system_, kMixerChannelFree, tone, &first);
        Frames one = Render(3000);
        MixerPlay(system_, kMixerChannelReuse, tone, &first);  // back to the start
        ASSERT_EQ(MixerPlay(system_, kMixerChannelFree, tone, &second), kMixerOk);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(second, first);
        EXPECT_EQ(MixerCountPlaying(system_, tone), 2);
        Frames two = Render(3000);
        int worst = 0, peak = 0;
        for (size_t i = 2 * kLatency; i < one.size(); ++i) {
            worst = std::max(worst, std::abs(two[i] - 2 * one[i]));
            peak = std::max(peak, std::abs(static_cast<int>(two[i])));
        }
        if (c.limited) {
            // Twice 0.9 is held at the limiter's threshold, a decibel below full scale.
            EXPECT_LT(peak, 0.9f * kFull);
            EXPECT_GT(peak, 0.85f * kFull);
        } else {
            EXPECT_LE(worst, 2);
        }
        MixerSetVolume(first, 0.0f);
        MixerSetVolume(second, 0.0f);
        Render(kLatency);
    }

    // A numbered channel is taken as it is.
    MixerSound* tone = Load(Tone("fifth.ogg", 44100, 1, 4410, 441, 0.3f), false);
    MixerChannel* fifth = nullptr;
    ASSERT_EQ(MixerPlay(system_, 5, tone, &fifth), kMixerOk);
    EXPECT_EQ(MixerChannelNumber(fifth), 5);
    EXPECT_EQ(MixerPlay(system_, 100, tone, &fifth), kMixerErrInvalidParam);
}

// The loudest the game can get: its three music layers at full volume together
// and every effect and note channel started at once, again and again.
TEST_F(MixerTest, TheGamesLoudestMixStaysBelowFullScaleAndLoud) {
    const std::string data = std::string(GLOWCHAIN_GAME_DIR) + "/data/";
    for (const char* name : {"part1.ogg", "part2.ogg", "part3.ogg"}) {
        MixerChannel* channel = nullptr;
        ASSERT_EQ(MixerPlay(system_, kMixerChannelFree, Load(data + name, true, kMixerLoop), &channel), kMixerOk);
    }
    MixerSound* powerUp = Load(data + "G5 power up2.ogg", false);
    MixerSound* rocket = Load(data + "G5 rakett.ogg", false);
    std::vector<MixerSound*> notes;
    for (int i = 1; i <= 13; ++i) notes.push_back(Load(data + "scale/" + (i < 10 ? "0" : "") + std::to_string(i) + ".ogg", false));
    MixerChannel* effects[7] = {};

    int peak = 0, fullScale = 0;
    for (int round = 0; round < 40; ++round) {  // four seconds
        for (int k = 0; k < 5; ++k) MixerPlay(system_, kMixerChannelReuse, powerUp, &effects[k]);
        MixerPlay(system_, kMixerChannelReuse, rocket, &effects[5]);
        MixerPlay(system_, kMixerChannelReuse, notes[round % 13], &effects[6]);
        for (int16_t v : Render(4410)) {
            peak = std::max(peak, std::abs(static_cast<int>(v)));
            fullScale += v >= 32767 || v <= -32767;
        }
    }
    EXPECT_EQ(fullScale, 0);
    EXPECT_GT(peak, 0.708f * kFull) << "above -3 dBFS: limited, not just turned down";
}

TEST_F(MixerTest, EveryChannelBusyIsReported) {
    MixerSound* tone = Load(Tone("tone.ogg", 44100, 1, 4410, 441, 0.1f), false);
    MixerChannel* channel = nullptr;
    for (int i = 0; i < 100; ++i) ASSERT_EQ(MixerPlay(system_, kMixerChannelFree, tone, &channel), kMixerOk);
    MixerChannel* none = nullptr;
    EXPECT_EQ(MixerPlay(system_, kMixerChannelFree, tone, &none), kMixerErrNoChannel);
    EXPECT_EQ(none, nullptr);
    Render(4500);  // all of them end
    EXPECT_EQ(MixerPlay(system_, kMixerChannelFree, tone, &none), kMixerOk);
}

TEST_F(MixerTest, AStreamPlaysOnOneChannelAtATime) {
    MixerSound* music = Load(Tone("music.ogg", 44100, 2, 44100, 441, 0.5f), true, kMixerLoop);
    MixerChannel* first = nullptr;
    MixerChannel* second = nullptr;
    MixerPlay(system_, kMixerChannelFree, music, &first);
    Frames start = Render(3000);
    Render(5000);
    MixerPlay(system_, kMixerChannelFree, music, &second);
    EXPECT_FALSE(MixerChannelPlaying(first));
    EXPECT_TRUE(MixerChannelPlaying(second));
    Frames again = Render(3000);
    EXPECT_TRUE(std::equal(again.begin() + 2 * kLatency, again.end(), start.begin() + 2 * kLatency))
        << "a stream played again starts from its beginning";
}

TEST_F(MixerTest, MissingOrBrokenFilesLeaveTheHandleEmptyAndPlayNothing) {
    std::string good = Tone("good.ogg", 44100, 2, 4410, 441, 0.5f);
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    WriteFile(dir_ + "/text.ogg", "not an ogg file at all\n");
    WriteFile(dir_ + "/empty.ogg", "");
    WriteFile(dir_ + "/cut.ogg", bytes.substr(0, 100));
    std::vector<std::pair<std::string, int>> cases = {
        {dir_ + "/missing.ogg", kMixerErrFileNotFound},
        {dir_ + "/text.ogg", kMixerErrFormat},
        {dir_ + "/empty.ogg", kMixerErrFormat},
        {dir_ + "/cut.ogg", kMixerErrFormat},
        {dir_, kMixerErrFormat},
    };
    // Other kinds of file fail at once, without blocking or reading a device.
    for (const BadFileKind& kind : BadFileKinds()) {
        if (kind.unreadableOnlyToOthers && RunningAsRoot()) continue;  // root reads it anyway
        std::string path = TempDir() + "/sound.ogg";
        WriteFile(path, bytes);
        kind.make(path);
        cases.emplace_back(path, std::string(kind.name) == "dangling link" ? kMixerErrFileNotFound : kMixerErrFormat);
    }

    // A channel that plays something: a play of a failed sound leaves it as it was.
    MixerSound* tone = Load(good, false);
    MixerChannel* busy = nullptr;
    MixerPlay(system_, kMixerChannelFree, tone, &busy);
    MixerSetVolume(busy, 0.0f);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (const auto& [path, expected] : cases) {
        for (bool stream : {false, true}) {
            SCOPED_TRACE(path + (stream ? " as a stream" : " as a sample"));
            MixerSound* sound = nullptr;
            int result = stream ? MixerCreateStream(system_, path.c_str(), kMixerLoop, &sound)
                                : MixerCreateSample(system_, path.c_str(), 0, &sound);
            EXPECT_EQ(result, expected);
            EXPECT_EQ(sound, nullptr);
            MixerChannel* empty = nullptr;
            EXPECT_NE(MixerPlay(system_, kMixerChannelFree, sound, &empty), kMixerOk);
            EXPECT_EQ(empty, nullptr);
            MixerChannel* named = busy;
            MixerPlay(system_, kMixerChannelReuse, sound, &named);
            EXPECT_EQ(named, busy);
            EXPECT_EQ(MixerChannelSound(busy), tone);
        }
    }
    Frames out = Render(2000);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Peak(out, 0, 0, 2000), 0);
    EXPECT_EQ(Peak(out, 1, 0, 2000), 0);
    EXPECT_EQ(MixerSetVolume(nullptr, 1.0f), kMixerErrInvalidParam);
}

// The music is read from its file while it plays. A file cut short under it
// plays on as a short file does, looping what is left; one cut to nothing or
// overwritten with what does not decode ends in silence. Nothing hangs.
TEST_F(MixerTest, AStreamWhoseFileChangesWhilePlayingEndsAsAShortFileDoes) {
    const long kLength = 5 * 44100;  // noise, so that the file is far larger than one read ahead
    const std::string noise = dir_ + "/noise.ogg";
    std::srand(7);
    ASSERT_TRUE(WriteOgg(noise, 44100, 2, kLength, [](long, int) {
        return 0.5f * (static_cast<float>(std::rand() % 2001) / 1000.0f - 1.0f);
    }));
    const auto size = std::filesystem::file_size(noise);
    for (const char* what : {"cut to half", "cut to nothing", "overwritten with zeros"}) {
        SCOPED_TRACE(what);
        const bool loopsOn = std::string(what) == "cut to half";
        const std::string path = dir_ + "/" + what + ".ogg";
        std::filesystem::copy_file(noise, path);
        MixerSound* stream = Load(path, true, kMixerLoop);
        ASSERT_NE(stream, nullptr);
        MixerChannel* channel = nullptr;
        MixerPlay(system_, kMixerChannelFree, stream, &channel);
        EXPECT_GT(Peak(Render(4410), 0, kLatency, 4410), 0.2f * kFull);

        if (std::string(what) == "overwritten with zeros") {
            WriteFile(path, std::string(size, '\0'));
        } else {
            std::filesystem::resize_file(path, std::string(what) == "cut to half" ? size / 2 : 0);
        }
        Frames later = Render(2 * kLength);
        EXPECT_EQ(MixerChannelPlaying(channel), loopsOn);
        if (loopsOn) {
            EXPECT_GT(Peak(later, 0, 2 * kLength - 4410, 2 * kLength), 0.2f * kFull);
        } else {
            EXPECT_EQ(Peak(later, 0, kLength, 2 * kLength), 0);
        }
        MixerSetVolume(channel, 0.0f);
        Render(kLatency);
    }
}

// Decoded on another thread while the game asks to play it: skipped at once
// until the frames are there, never waited for, then the very sound a sample
// decoded at once is; a file that fails stays silent. Repeated, as it races.
TEST_F(MixerTest, ASampleDecodedLaterIsSkippedUntilReadyThenPlaysAsOneDecodedAtOnce) {
    std::string tone = Tone("tone.ogg", 44100, 1, 44100, 441, 0.5f);
    WriteFile(dir_ + "/broken.ogg", "not an ogg file at all\n");
    MixerSound* now = Load(tone, false);
    ASSERT_EQ(MixerSoundFrames(now), 44100);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // Each round its own files: a path is decoded ahead once a run.
        std::string path = dir_ + "/later" + std::to_string(round) + ".ogg";
        std::string broken = dir_ + "/broken" + std::to_string(round) + ".ogg";
        std::filesystem::copy_file(tone, path);
        std::filesystem::copy_file(dir_ + "/broken.ogg", broken);
        MixerSound* later = nullptr;
        MixerSound* bad = nullptr;
        ASSERT_EQ(MixerCreateSampleLater(system_, path.c_str(), 0, &later), kMixerOk);
        ASSERT_EQ(MixerCreateSampleLater(system_, broken.c_str(), 0, &bad), kMixerOk);
        ASSERT_NE(later, nullptr);
        EXPECT_FALSE(MixerSoundReady(later));
        EXPECT_EQ(MixerSoundFrames(later), 0);

        std::thread decoder([&] {
            MixerDecodeAhead(path.c_str());
            MixerDecodeAhead(broken.c_str());
        });
        MixerChannel* channel = nullptr;
        auto start = std::chrono::steady_clock::now();
        while (MixerPlay(system_, kMixerChannelReuse, later, &channel) != kMixerOk) {
            EXPECT_EQ(channel, nullptr);  // a skipped play hands out no channel
            Render(64);
            ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        }
        decoder.join();
        EXPECT_TRUE(MixerSoundReady(later));
        EXPECT_EQ(MixerSoundFrames(later), MixerSoundFrames(now));
        EXPECT_EQ(MixerSoundRate(later), 44100);
        EXPECT_EQ(MixerSoundChannels(later), 1);

        // A 441 Hz tone: 80 periods in these 8000 frames, loud.
        Frames heard = Render(8000);
        EXPECT_GT(Peak(heard, 0, kLatency, 8000), 0.4f * kFull);
        EXPECT_NEAR(RisingCrossings(heard, 0, kLatency, 8000), (8000 - kLatency) / 100.0, 2);
        MixerChannel* other = nullptr;
        EXPECT_EQ(MixerPlay(system_, kMixerChannelFree, bad, &other), kMixerErrNotReady);
        EXPECT_EQ(other, nullptr);
        EXPECT_FALSE(MixerSoundReady(bad));
        Render(50000);  // the tone ends before the next round
    }
}

// The length in a file is only what its last page claims: a sample holds what
// decodes, however much more the file claims.
TEST_F(MixerTest, ALengthClaimedPastTheDataIsNotTrusted) {
    const long kLength = 88200;  // long enough for its last page not to be its first
    std::string good = ReadBytes(Tone("claim.ogg", 44100, 2, kLength, 441, 0.5f));
    for (std::uint64_t claimed : {std::uint64_t(1) << 40, std::uint64_t(1) << 62}) {
        SCOPED_TRACE(claimed);
        std::string path = dir_ + "/claims" + std::to_string(claimed) + ".ogg";
        WriteFile(path, WithLastGranule(good, claimed));
        MixerSound* sample = Load(path, false);
        ASSERT_NE(sample, nullptr);
        // Without the true end the last block is heard whole.
        const long heard = static_cast<long>(MixerSoundFrames(sample));
        EXPECT_GE(heard, kLength);
        EXPECT_LE(heard, kLength + 2048);
        MixerChannel* channel = nullptr;
        MixerPlay(system_, kMixerChannelFree, sample, &channel);
        const long end = heard + static_cast<long>(kLatency);
        Frames out = Render(end + 100);
        EXPECT_NEAR(Peak(out, 0, 0, kLength), 0.5f * kFull, 0.05f * kFull);
        EXPECT_EQ(Peak(out, 0, end, end + 100), 0);
        EXPECT_FALSE(MixerChannelPlaying(channel));
    }
}

// Three hours of silence: under 1 MB of Vorbis, 476 million frames decoded.
constexpr std::int64_t kHoursOfSilence = 3LL * 3600 * 44100;

// A sample holds at most kMixerMaxSampleFrames frames: one more is a format
// error, decoded now or ahead, and hours of encoded silence fail the same way
// rather than decode to gigabytes. A stream of any length still plays.
TEST_F(MixerTest, ASampleLongerThanTheMostFramesIsAFormatErrorAndAStreamOfItPlays) {
    struct Case {
        const char* name;
        int chans;
        std::int64_t frames;
        int result;
    };
    const Case cases[] = {
        {"at_most_mono", 1, kMixerMaxSampleFrames, kMixerOk},
        {"one_more_mono", 1, kMixerMaxSampleFrames + 1, kMixerErrFormat},
        {"at_most_stereo", 2, kMixerMaxSampleFrames, kMixerOk},
        {"one_more_stereo", 2, kMixerMaxSampleFrames + 1, kMixerErrFormat},
        {"hours", 1, kHoursOfSilence, kMixerErrFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_ + "/" + c.name + ".ogg";
        ASSERT_TRUE(WriteLongSilenceOgg(path, 44100, c.chans, c.frames));
        ASSERT_LT(std::filesystem::file_size(path), 1u << 20);

        MixerSound* sample = nullptr;
        EXPECT_EQ(MixerCreateSample(system_, path.c_str(), 0, &sample), c.result);
        EXPECT_EQ(sample != nullptr, c.result == kMixerOk);
        EXPECT_EQ(MixerSoundFrames(sample), c.result == kMixerOk ? c.frames : 0);

        MixerSound* later = nullptr;
        ASSERT_EQ(MixerCreateSampleLater(system_, path.c_str(), 0, &later), kMixerOk);
        MixerDecodeAhead(path.c_str());
        EXPECT_EQ(MixerSoundReady(later), c.result == kMixerOk);
        MixerChannel* channel = nullptr;
        EXPECT_EQ(MixerPlay(system_, kMixerChannelFree, later, &channel),
                  c.result == kMixerOk ? kMixerOk : kMixerErrNotReady);
        if (channel != nullptr) MixerSetVolume(channel, 0.0f);

        // Streams decode as they play: the whole length, heard as silence.
        MixerSound* stream = Load(path, true);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(MixerSoundFrames(stream), c.frames);
        MixerChannel* playing = nullptr;
        ASSERT_EQ(MixerPlay(system_, kMixerChannelFree, stream, &playing), kMixerOk);
        Frames out = Render(20000);
        EXPECT_TRUE(MixerChannelPlaying(playing));
        EXPECT_EQ(Peak(out, 0, 0, 20000), 0);
        MixerSetVolume(playing, 0.0f);
    }
}

// Quitting stops the decoding ahead: set while a long file decodes, the stop is
// seen within a read and the file is left undecoded; set before, nothing is
// decoded, and a later decoding without it still decodes the file. Repeated,
// as it races.
TEST_F(MixerTest, StoppingTheDecodingAheadReturnsPromptly) {
    const std::string hours = dir_ + "/hours.ogg";
    ASSERT_TRUE(WriteLongSilenceOgg(hours, 44100, 1, kHoursOfSilence));
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        // Each round its own file: a path is decoded ahead once a run.
        const std::string path = dir_ + "/hours" + std::to_string(round) + ".ogg";
        std::filesystem::copy_file(hours, path);
        MixerSound* later = nullptr;
        ASSERT_EQ(MixerCreateSampleLater(system_, path.c_str(), 0, &later), kMixerOk);
        std::atomic<bool> stop{false};
        std::thread decoder([&] { MixerDecodeAhead(path.c_str(), &stop); });
        std::this_thread::sleep_for(std::chrono::milliseconds(round * round * 4));
        stop = true;
        const auto stopped = std::chrono::steady_clock::now();
        decoder.join();
        // Generous: a read takes well under a millisecond.
        EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(2));
        EXPECT_FALSE(MixerSoundReady(later));
    }

    const std::string path = dir_ + "/at_most.ogg";
    ASSERT_TRUE(WriteLongSilenceOgg(path, 44100, 1, kMixerMaxSampleFrames));
    MixerSound* later = nullptr;
    ASSERT_EQ(MixerCreateSampleLater(system_, path.c_str(), 0, &later), kMixerOk);
    std::atomic<bool> stop{true};
    MixerDecodeAhead(path.c_str(), &stop);
    EXPECT_FALSE(MixerSoundReady(later));
    MixerDecodeAhead(path.c_str());
    EXPECT_TRUE(MixerSoundReady(later));
    EXPECT_EQ(MixerSoundFrames(later), kMixerMaxSampleFrames);
}

// A looping stream far shorter than its decode buffer plays exactly as the
// same file looping as a sample does, at either rate.
TEST_F(MixerTest, VeryShortLoopingStreamsRepeatLikeSamples) {
    for (int rate : {44100, 22050}) {
        for (long length : {1L, 7L, 100L, 3000L}) {
            SCOPED_TRACE(testing::Message() << length << " frames at " << rate << " Hz");
            std::string path = dir_ + "/short" + std::to_string(rate) + "_" + std::to_string(length) + ".ogg";
            ASSERT_TRUE(WriteOgg(path, rate, 2, length, [](long i, int c) {
                return (c == 0 ? 0.4f : -0.3f) + 0.05f * static_cast<float>(i % 5);
            }));
            MixerSound* stream = Load(path, true, kMixerLoop);
            MixerSound* sample = Load(path, false, kMixerLoop);
            ASSERT_NE(stream, nullptr);
            ASSERT_NE(sample, nullptr);
            MixerChannel* channel = nullptr;
            MixerPlay(system_, kMixerChannelFree, stream, &channel);
            Frames fromStream = Render(20000);
            MixerSetVolume(channel, 0.0f);
            MixerPlay(system_, kMixerChannelFree, sample, &channel);
            Frames fromSample = Render(20000);
            MixerSetVolume(channel, 0.0f);
            // Each render begins with the limiter's latency of what came before.
            EXPECT_EQ(Frames(fromStream.begin() + 2 * kLatency, fromStream.end()),
                      Frames(fromSample.begin() + 2 * kLatency, fromSample.end()));
            EXPECT_GT(Peak(fromStream, 0, 0, 20000), 0);
        }
    }
}

TEST(Mixer, CallsOutOfOrderOrOutOfRangeAreRefused) {
    MixerSystem* system = nullptr;
    ASSERT_EQ(MixerCreate(&system), kMixerOk);
    MixerSound* sound = nullptr;
    EXPECT_EQ(MixerCreateSample(system, "whatever.ogg", 0, &sound), kMixerErrNotReady);
    EXPECT_EQ(MixerInit(system, 0, kMixerInitNoOutput), kMixerErrInvalidParam);
    EXPECT_EQ(MixerInit(system, kMixerMaxChannels + 1, kMixerInitNoOutput), kMixerErrInvalidParam);
    EXPECT_EQ(MixerInit(system, 100, kMixerInitNoOutput), kMixerOk);
    EXPECT_EQ(MixerInit(system, 100, kMixerInitNoOutput), kMixerErrAlreadyOpen);
    MixerClose(system);

    EXPECT_STREQ(MixerResultText(999), "Unknown error.");
    EXPECT_STREQ(MixerResultText(-1), "Unknown error.");
    for (int code = kMixerErrInvalidParam; code <= kMixerErrNoChannel; ++code)
        EXPECT_STRNE(MixerResultText(code), "Unknown error.") << code;
}

// The real device, through SDL's dummy driver and a driver that does not exist.
TEST(MixerDevice, OpensTheOutputOrSaysWhyNot) {
    std::string dir = TempDir();
    ASSERT_TRUE(WriteToneOgg(dir + "/blip.ogg", 44100, 2, 4410, 441, 0.5f));
    const char* before = std::getenv("SDL_AUDIODRIVER");
    std::string saved = before ? before : "";
    const struct { const char* driver; int result; } cases[] = {
        {"nosuchdriver", kMixerErrOutput},
        {"dummy", kMixerOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver);
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        MixerSystem* system = nullptr;
        ASSERT_EQ(MixerCreate(&system), kMixerOk);
        EXPECT_EQ(MixerInit(system, 100, kMixerInitNormal), c.result);
        if (c.result == kMixerOk) {
            MixerSystem* other = nullptr;
            MixerCreate(&other);
            EXPECT_EQ(MixerInit(other, 100, kMixerInitNormal), kMixerErrAlreadyOpen);
            MixerClose(other);

            MixerSound* blip = nullptr;
            ASSERT_EQ(MixerCreateSample(system, (dir + "/blip.ogg").c_str(), 0, &blip), kMixerOk);
            MixerChannel* channel = nullptr;
            MixerPlay(system, kMixerChannelFree, blip, &channel);
            // The device's callback plays the tenth of a second through.
            auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (MixerChannelPlaying(channel) && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            EXPECT_FALSE(MixerChannelPlaying(channel));
        }
        MixerClose(system);
    }
    if (before) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
}

}  // namespace

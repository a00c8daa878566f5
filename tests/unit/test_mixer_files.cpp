// The mixer's files: missing, broken, changed while playing, decoded on another
// thread, claiming more than they hold, or longer than a sample may be.
#include "tests/unit/mixer_test.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "tests/support/bad_files.h"

namespace {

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

TEST_F(MixerTest, MissingOrBrokenFilesLeaveTheHandleEmptyAndPlayNothing) {
    std::string good = Tone("good.ogg", 44100, 2, 4410, 441, 0.5f);
    std::string bytes = ReadWholeFile(good);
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
    std::string good = ReadWholeFile(Tone("claim.ogg", 44100, 2, kLength, 441, 0.5f));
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

}  // namespace

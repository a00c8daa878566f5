// The mixer rendered directly, without a device: volume, loops, pitch, channels,
// the limiter on the loudest mix, streams, and the calls it refuses.
#include "tests/unit/mixer_test.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace {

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

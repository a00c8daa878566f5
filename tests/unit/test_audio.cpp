// The sound bank, the music cross-fade and the spaced effect and note queues,
// observed through the mixer's channels.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/frame.h"
#include "core/pause.h"
#include "audio/audio.h"
#include "audio/bank.h"
#include "game/world.h"
#include "tests/support/files.h"
#include "tools/fixtures/ogg_tone.h"
#include "tests/support/sound_analysis.h"

namespace {

// Only forgets the pointers; it closes nothing, so an open mixer must be closed first. Zeroed
// timers let the first request of a test play in frame 0, which the expected frame lists count
// from. The pause and the music mix are not reset here.
void ClearAudioState() {
    gAudioSystem = nullptr;
    gAudioResult = 0;
    for (int k = 0; k < 3; ++k) {
        gMusicStreams[k] = nullptr;
        gMusicChannels[k] = nullptr;
    }
    gRocketSound = gPowerUpSound = nullptr;
    gRocketChannel = gNoteChannel = nullptr;
    for (MixerChannel*& channel : gPowerUpChannels) channel = nullptr;
    for (MixerSound*& sound : gScaleSounds) sound = nullptr;
    gRocketPending = gPowerUpPending = gPowerUpChannelIndex = 0;
    gRocketTimer = gPowerUpTimer = gNoteTimer = 0.0f;
    gNoteQueue.clear();
    gFrameDelta = 0;
}

// Music layers as tones of 441, 882 and 1764 Hz: 4400 frames hold whole periods of each.
const double kLayerHz[3] = {441.0, 882.0, 1764.0};
// At 44100 Hz the layers' periods are 100, 50 and 25 frames, so 4400 frames hold 44, 88 and 176 of
// them. Over whole periods different tones cancel out in the correlation, so ToneLevel reads each
// layer without leakage from the other two. Another length, or a frequency that does not divide
// evenly, would blur the levels.
constexpr long kLayerFrames = 4400;

// Level of one tone over the whole of the left channel, in full-scale units.
double ToneLevel(const std::vector<int16_t>& out, double hz) { return ::ToneLevel(out, 0, out.size() / 2, hz); }

// Writes the tone files once for the suite, then gives each test a new mixer and bank in the
// game's own globals. The tests call the game's functions and read the result from those globals,
// the mixer's channels and the rendered samples.
class AudioBankTest : public testing::Test {
protected:
    // The layers are written at amplitude 0.5, so a layer at volume v should measure 0.5 * v in
    // the rendered output.
    static void SetUpTestSuite() {
        dir_ = new std::string(TempDir());
        const std::string& d = *dir_;
        for (int k = 0; k < 3; ++k)
            WriteToneOgg(d + "/part" + std::to_string(k + 1) + ".ogg", 44100, 2, kLayerFrames, kLayerHz[k], 0.5f);
        WriteToneOgg(d + "/rocket.ogg", 44100, 1, 4410, 300, 0.3f);
        WriteToneOgg(d + "/powerup.ogg", 44100, 1, 4410, 500, 0.3f);
        // The notes lie at half the sample rate of the other files: 2205 frames are 100 ms, as
        // long as the 4410 frames of the two effects.
        for (int i = 0; i < 13; ++i) WriteToneOgg(d + "/note" + std::to_string(i) + ".ogg", 22050, 1, 2205, 200 + 20 * i, 0.3f);
    }
    static void TearDownTestSuite() { delete dir_; }

    void SetUp() override { OpenBank(); }
    // The mixer is closed before the globals are cleared: the other way round, the pointer to
    // close would already be null.
    void TearDown() override {
        MixerClose(gAudioSystem);
        ClearAudioState();
    }

    // A fresh bank on a mixer without a device, so nothing moves unless rendered.
    void OpenBank(bool withMiddleLayer = true) {
        // After ReopenBank the globals still point into the closed mixer, so they are emptied
        // before anything is created. A failed assertion below leaves only this function: called
        // from SetUp it keeps the test body from running, called from ReopenBank the body goes on.
        ClearAudioState();
        ASSERT_EQ(MixerCreate(&gAudioSystem), kMixerOk);
        ASSERT_EQ(MixerInit(gAudioSystem, 100, kMixerInitNoOutput), kMixerOk);
        const std::string& d = *dir_;
        for (int k = 0; k < 3; ++k) {
            // The middle stream stays null, as ClearAudioState left it.
            if (k == 1 && !withMiddleLayer) continue;
            std::string path = d + "/part" + std::to_string(k + 1) + ".ogg";
            ASSERT_EQ(MixerCreateStream(gAudioSystem, path.c_str(), kMusicMode, &gMusicStreams[k]), kMixerOk);
        }
        ASSERT_EQ(MixerCreateSample(gAudioSystem, (d + "/rocket.ogg").c_str(), kEffectMode, &gRocketSound), kMixerOk);
        ASSERT_EQ(MixerCreateSample(gAudioSystem, (d + "/powerup.ogg").c_str(), kEffectMode, &gPowerUpSound), kMixerOk);
        for (int i = 0; i < 13; ++i) {
            std::string path = d + "/note" + std::to_string(i) + ".ogg";
            ASSERT_EQ(MixerCreateSample(gAudioSystem, path.c_str(), kEffectMode, &gScaleSounds[i]), kMixerOk);
        }
    }
    // For tables of cases within one test: each case begins with empty queues, zero timers and
    // null channels. The old mixer has to be closed here, since OpenBank drops the pointer to it.
    void ReopenBank(bool withMiddleLayer = true) {
        MixerClose(gAudioSystem);
        OpenBank(withMiddleLayer);
    }
    // Moves the mixer on by this many frames and returns them as interleaved stereo, two samples
    // to a frame.
    std::vector<int16_t> Render(int frames) {
        std::vector<int16_t> out(2 * static_cast<size_t>(frames));
        MixerRender(gAudioSystem, out.data(), frames);
        return out;
    }

    // Static, since the framework makes a new fixture object for each test while the files are
    // shared by the suite.
    static std::string* dir_;
};

std::string* AudioBankTest::dir_ = nullptr;

TEST_F(AudioBankTest, StartMusicStartsTheThreeLayersTogetherAtSilence) {
    StartMusic();
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(gMusicChannels[k], nullptr);
        EXPECT_TRUE(MixerChannelPlaying(gMusicChannels[k]));
        EXPECT_EQ(MixerChannelSound(gMusicChannels[k]), gMusicStreams[k]);
        EXPECT_EQ(MixerChannelVolume(gMusicChannels[k]), 0.0f);
        EXPECT_TRUE(MixerSoundIsStream(gMusicStreams[k]));
        EXPECT_TRUE(MixerSoundLoops(gMusicStreams[k]));
    }
    // Each layer needs a channel of its own, or setting the volume of one would change another.
    EXPECT_NE(gMusicChannels[0], gMusicChannels[1]);
    EXPECT_NE(gMusicChannels[1], gMusicChannels[2]);
    EXPECT_NE(gMusicChannels[0], gMusicChannels[2]);
    std::vector<int16_t> out = Render(4400);
    for (double hz : kLayerHz) EXPECT_LT(ToneLevel(out, hz), 0.001);
}

// Pausing halves every layer of whatever mix is in force, the mix can still
// change underneath, and resuming gives the full mix back.
TEST_F(AudioBankTest, MusicMixFollowsTheIntensityAndThePause) {
    StartMusic();
    gWorld.showSplash = false;
    // Up to 0.5 the first layer gives way to the second: at 0.25 they stand at 1 - 2 * 0.25 = 0.5
    // and 2 * 0.25 = 0.5. Beyond that the second gives way to the third, which rises only to half:
    // at 0.75 they stand at 2 - 2 * 0.75 = 0.5 and 0.75 - 0.5 = 0.25. Below 0 the mix is that of
    // 0. The rows run on one bank, so their order matters: the paused rows follow a playing one,
    // and the last row resumes and leaves the game unpaused.
    const struct { bool paused; float x, layer1, layer2, layer3; } cases[] = {
        {false, 0.0f, 1.0f, 0.0f, 0.0f},    {false, 0.25f, 0.5f, 0.5f, 0.0f}, {false, 0.5f, 0.0f, 1.0f, 0.0f},
        {false, 0.75f, 0.0f, 0.5f, 0.25f},  {false, 1.0f, 0.0f, 0.0f, 0.5f},  {false, 0.55f, 0.0f, 0.9f, 0.05f},
        {false, -0.1f, 1.0f, 0.0f, 0.0f},
        {false, 0.25f, 0.5f, 0.5f, 0.0f},   {true, 0.25f, 0.25f, 0.25f, 0.0f},
        {true, 0.75f, 0.0f, 0.25f, 0.125f}, {true, -0.1f, 0.5f, 0.0f, 0.0f},
        {false, 0.75f, 0.0f, 0.5f, 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "paused " << c.paused << ", intensity " << c.x);
        // The mix is set before the pause changes, so in the last row 0.75 arrives while still
        // paused, and resuming must bring out that mix at full level.
        SetMusicMix(c.x);
        SetPaused(c.paused);
        const float want[3] = {c.layer1, c.layer2, c.layer3};
        std::vector<int16_t> out = Render(kLayerFrames);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(MixerChannelVolume(gMusicChannels[k]), want[k], 1e-6f) << "layer " << k + 1;
            // The files' amplitude of 0.5 scales the expected level: a layer at volume 0.25
            // measures 0.125. The tolerance leaves room for the lossy coding.
            EXPECT_NEAR(ToneLevel(out, kLayerHz[k]), 0.5 * want[k], 0.01) << "layer " << k + 1;
        }
    }
}

TEST_F(AudioBankTest, AMissingLayerLeavesItsChannelEmptyAndTheRestPlaying) {
    SetMusicMix(0.3f);  // before StartMusic: nothing to change
    for (MixerChannel* channel : gMusicChannels) EXPECT_EQ(channel, nullptr);

    ReopenBank(false);
    // A missing layer must not print an error, neither when the music starts nor when the mix is
    // set.
    testing::internal::CaptureStdout();
    StartMusic();
    EXPECT_EQ(gMusicChannels[1], nullptr);
    EXPECT_TRUE(MixerChannelPlaying(gMusicChannels[0]));
    EXPECT_TRUE(MixerChannelPlaying(gMusicChannels[2]));
    // At 0.5 only the middle layer would sound, so without it all three tones must be silent.
    SetMusicMix(0.5f);
    std::vector<int16_t> middle = Render(kLayerFrames);
    SetMusicMix(1.0f);
    std::vector<int16_t> top = Render(kLayerFrames);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    for (double hz : kLayerHz) EXPECT_LT(ToneLevel(middle, hz), 0.001) << hz;
    // The third layer's full share is volume 0.5, and 0.5 * 0.5 gives 0.25.
    EXPECT_NEAR(ToneLevel(top, kLayerHz[2]), 0.25, 0.01);
}

TEST_F(AudioBankTest, RocketsAreSpacedAndCutEachOtherOnOneChannel) {
    // A start sets the timer to 200 and the same update takes off the frame's delta. With 100 ms
    // frames it stands at 100 after frame 0 and at 0 after frame 1, so the next rocket goes in
    // frame 2: a timer of exactly 0 is already due. With 250 ms the timer is overdue every frame,
    // yet only one rocket starts in each.
    const struct { int delta; std::vector<int> frames; } cases[] = {
        {16, {0, 13, 26}},  // 200 - 13 * 16 < 0
        {100, {0, 2, 4}},
        {200, {0, 1, 2}},
        {250, {0, 1, 2}},  // the spacing is shorter than a frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delta);
        ReopenBank();
        gFrameDelta = c.delta;
        for (int i = 0; i < 3; ++i) QueueRocketSound();
        EXPECT_EQ(gRocketPending, 3);
        std::vector<int> played;
        MixerChannel* first = nullptr;
        for (int frame = 0; frame < 40; ++frame) {
            // The count of starts shows a replay on the same channel, which the channel pointer
            // alone would not.
            int before = MixerChannelStarts(gRocketChannel);
            UpdateRocketQueue();
            if (MixerChannelStarts(gRocketChannel) == before) continue;
            played.push_back(frame);
            if (first == nullptr) first = gRocketChannel;
            EXPECT_EQ(gRocketChannel, first);
            EXPECT_EQ(MixerChannelSound(gRocketChannel), gRocketSound);
            // Nothing is rendered in this loop, so no sound runs out by itself: the count stays at
            // 1 only if each rocket cuts the one before.
            EXPECT_EQ(MixerCountPlaying(gAudioSystem, gRocketSound), 1);
        }
        EXPECT_EQ(played, c.frames);
        EXPECT_EQ(gRocketPending, 0);
    }
}

// The spacing is 50 ms: after three frames 50 - 3 * 16 = 2 is still left, after four 50 - 4 * 16 =
// -14, so a start comes every fourth frame.
TEST_F(AudioBankTest, PowerUpsRotateOverFiveChannelsEveryFourthShortFrame) {
    gFrameDelta = 16;
    for (int i = 0; i < 6; ++i) QueuePowerUpSound();
    std::vector<int> frames, slots;
    for (int frame = 0; frame < 30; ++frame) {
        int before[5];
        for (int k = 0; k < 5; ++k) before[k] = MixerChannelStarts(gPowerUpChannels[k]);
        UpdatePowerUpQueue();
        for (int k = 0; k < 5; ++k) {
            if (MixerChannelStarts(gPowerUpChannels[k]) != before[k]) {
                frames.push_back(frame);
                slots.push_back(k);
            }
        }
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 4, 8, 12, 16, 20}));
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3, 4, 0}));
    for (int k = 0; k < 5; ++k) {
        ASSERT_NE(gPowerUpChannels[k], nullptr);
        for (int j = 0; j < k; ++j) EXPECT_NE(gPowerUpChannels[k], gPowerUpChannels[j]);
    }
    EXPECT_EQ(MixerChannelStarts(gPowerUpChannels[0]), 2);  // the sixth cut the first
    // Six starts but five sounds, since nothing is rendered and only the reused channel lost its
    // first one.
    EXPECT_EQ(MixerCountPlaying(gAudioSystem, gPowerUpSound), 5);
    // The index names the next slot: six starts over five slots leave it at 1.
    EXPECT_EQ(gPowerUpChannelIndex, 1);
    EXPECT_EQ(gPowerUpPending, 0);
}

TEST_F(AudioBankTest, NotesAreClampedAndPlayedInOrder) {
    // Indexes are clamped to the 13 notes, 0 to 12. The spacing is 100 ms: after six frames 100 -
    // 6 * 16 = 4 is left, so the next note waits for the seventh.
    const struct { std::vector<int> queued, kept, frames; } cases[] = {
        {{4, 5, 6}, {4, 5, 6}, {0, 7, 14}},  // 100 - 7 * 16 < 0
        {{-3, 20}, {0, 12}, {0, 7}},
        {{0, 12, -1, 13}, {0, 12, 0, 12}, {0, 7, 14, 21}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.queued));
        ReopenBank();
        gFrameDelta = 16;
        for (int index : c.queued) QueueNote(index);
        // Checked before any update: the clamping happens when a note is queued, not when it is
        // played.
        EXPECT_EQ(std::vector<int>(gNoteQueue.begin(), gNoteQueue.end()), c.kept);
        std::vector<int> frames;
        std::vector<MixerSound*> sounds;
        MixerChannel* first = nullptr;
        for (int frame = 0; frame < 30; ++frame) {
            int before = MixerChannelStarts(gNoteChannel);
            UpdateNoteQueue();
            if (MixerChannelStarts(gNoteChannel) == before) continue;
            frames.push_back(frame);
            sounds.push_back(MixerChannelSound(gNoteChannel));
            if (first == nullptr) first = gNoteChannel;
            EXPECT_EQ(gNoteChannel, first);
        }
        std::vector<MixerSound*> want;
        for (int index : c.kept) want.push_back(gScaleSounds[index]);
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(sounds, want);
        EXPECT_TRUE(gNoteQueue.empty());
    }
}

TEST_F(AudioBankTest, RequestsForMissingSoundsStillCountAsPlayed) {
    gRocketSound = gPowerUpSound = gScaleSounds[3] = nullptr;
    gFrameDelta = 16;
    QueueRocketSound();
    QueuePowerUpSound();
    QueueNote(3);
    UpdateNoteQueue();
    UpdateRocketQueue();
    UpdatePowerUpQueue();
    EXPECT_EQ(gRocketPending, 0);
    EXPECT_EQ(gPowerUpPending, 0);
    EXPECT_TRUE(gNoteQueue.empty());
    // Each timer holds its full spacing less one frame, 200 - 16, 50 - 16 and 100 - 16, just as if
    // the sound had been played.
    EXPECT_EQ(gRocketTimer, 184.0f);
    EXPECT_EQ(gPowerUpTimer, 34.0f);
    EXPECT_EQ(gNoteTimer, 84.0f);
    // The slot is used up as well, though its channel stays null.
    EXPECT_EQ(gPowerUpChannelIndex, 1);
    EXPECT_EQ(gRocketChannel, nullptr);
    EXPECT_EQ(gPowerUpChannels[0], nullptr);
    EXPECT_EQ(gNoteChannel, nullptr);
}

TEST_F(AudioBankTest, AfterALongQuietSpellARequestPlaysAtOnce) {
    gFrameDelta = 0;  // the first frame has no previous one
    UpdateRocketQueue();
    EXPECT_EQ(gRocketTimer, 0.0f);
    gFrameDelta = 16;
    for (int frame = 0; frame < 1000; ++frame) {
        UpdateNoteQueue();
        UpdateRocketQueue();
        UpdatePowerUpQueue();
    }
    // Idle timers keep falling.
    EXPECT_EQ(gRocketTimer, -16000.0f);
    // 1000 frames of 16 ms; whole numbers of this size are exact in a float, so plain equality
    // holds.
    EXPECT_EQ(gPowerUpTimer, -16000.0f);
    EXPECT_EQ(gNoteTimer, -16000.0f);
    QueueRocketSound();
    QueueRocketSound();
    QueuePowerUpSound();
    QueueNote(7);
    UpdateNoteQueue();
    UpdateRocketQueue();
    UpdatePowerUpQueue();
    EXPECT_EQ(MixerChannelStarts(gRocketChannel), 1);
    EXPECT_EQ(MixerChannelStarts(gPowerUpChannels[0]), 1);
    EXPECT_EQ(MixerChannelSound(gNoteChannel), gScaleSounds[7]);
    // Set to the spacing, not added to the credit: the second rocket waits.
    EXPECT_EQ(gRocketTimer, 184.0f);
    // Had the spacing been added, the timer would be at -16000 + 200 - 16 = -15816 and the second
    // rocket would follow in the next frame.
    EXPECT_EQ(gRocketPending, 1);
}

// InitAudio on the real device through SDL's dummy driver, from a game folder.
TEST(AudioBank, InitAudioLoadsTheBankInOrderWithItsModes) {
    // Part 2 is left out on purpose of the check below. The music and effect files differ in
    // length, and the notes grow by 10 frames each, so the frame counts tell whether each pointer
    // got its own file.
    std::string dir = TempDir();
    ASSERT_TRUE(WriteToneOgg(dir + "/data/part1.ogg", 44100, 2, 4400, 441, 0.5f));
    ASSERT_TRUE(WriteToneOgg(dir + "/data/part3.ogg", 44100, 2, 4500, 441, 0.5f));
    ASSERT_TRUE(WriteToneOgg(dir + "/data/G5 power up2.ogg", 44100, 1, 1100, 500, 0.3f));
    ASSERT_TRUE(WriteToneOgg(dir + "/data/G5 rakett.ogg", 44100, 1, 1200, 300, 0.3f));
    for (int i = 0; i < 13; ++i) {
        char name[32];
        // The files count from 01, the array from 0.
        std::snprintf(name, sizeof name, "/data/scale/%02d.ogg", i + 1);
        ASSERT_TRUE(WriteToneOgg(dir + name, 44100, 1, 1000 + 10 * i, 300, 0.3f));
    }
    std::filesystem::path home = std::filesystem::current_path();
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    // Copied before setenv, which may invalidate the string getenv returned; afterwards the
    // pointer serves only to tell whether the variable was set.
    std::string savedDriver = driver ? driver : "";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The bank's paths are relative to the current folder, so this comes before InitAudio; home is
    // kept to go back to at the end.
    EnterDir(dir);
    ClearAudioState();

    testing::internal::CaptureStdout();
    InitAudio();
    StartMusic();
    SetMusicMix(0.0f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    EXPECT_EQ(gAudioResult, 0);
    ASSERT_NE(gAudioSystem, nullptr);
    EXPECT_EQ(gMusicStreams[1], nullptr) << "data/part2.ogg is missing";
    // The samples are there once the bank is decoded (start-up does it on a thread of its own).
    MixerSound* samples[kBankSamples] = {gPowerUpSound, gRocketSound};
    // The order must follow the bank's, power-up, rocket, then the notes, or the message below
    // would name the wrong path.
    std::copy(std::begin(gScaleSounds), std::end(gScaleSounds), samples + 2);
    // InitAudio creates the samples but leaves them undecoded, which can only be seen before the
    // next call.
    EXPECT_FALSE(MixerSoundReady(gRocketSound));
    DecodeSoundBank();
    for (int i = 0; i < kBankSamples; ++i) EXPECT_TRUE(MixerSoundReady(samples[i])) << BankSamplePath(i);
    const struct { MixerSound* sound; bool stream; int64_t frames; } cases[] = {
        {gMusicStreams[0], true, 4400}, {gMusicStreams[2], true, 4500},
        {gPowerUpSound, false, 1100},   {gRocketSound, false, 1200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        ASSERT_NE(c.sound, nullptr);
        EXPECT_EQ(MixerSoundIsStream(c.sound), c.stream);
        // Looping goes with streaming here: the music layers repeat, the effects play once.
        EXPECT_EQ(MixerSoundLoops(c.sound), c.stream);
        EXPECT_EQ(MixerSoundFrames(c.sound), c.frames);
    }
    for (int i = 0; i < 13; ++i) {
        ASSERT_NE(gScaleSounds[i], nullptr) << i;
        EXPECT_EQ(MixerSoundFrames(gScaleSounds[i]), 1000 + 10 * i);
        EXPECT_FALSE(MixerSoundIsStream(gScaleSounds[i]));
    }
    EXPECT_TRUE(MixerChannelPlaying(gMusicChannels[0]));
    EXPECT_TRUE(MixerChannelPlaying(gMusicChannels[2]));
    EXPECT_EQ(gMusicChannels[1], nullptr);
    EXPECT_EQ(MixerChannelVolume(gMusicChannels[0]), 1.0f);
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);

    // Shutting down closes the device; the frame's audio calls then do nothing.
    ShutDownAudio();
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_STOPPED);
    EXPECT_EQ(gAudioSystem, nullptr);
    EXPECT_EQ(gMusicChannels[0], nullptr);
    // None of these calls has a result to check; the test is that they return with no mixer and
    // null channels.
    SetMusicMix(0.7f);
    QueueNote(3);
    QueueRocketSound();
    QueuePowerUpSound();
    UpdateNoteQueue();
    UpdateRocketQueue();
    UpdatePowerUpQueue();
    // Drops whatever requests and timers the calls above left behind, so that later tests start
    // from zero.
    ClearAudioState();
    EnterDir(home.string());
    if (driver) setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
}

TEST(AudioBankDeathTest, WithoutAnOutputTheGameStopsWithTheMixersReason) {
    // In this style the child process runs the test binary afresh instead of going on from a fork,
    // which matters where earlier tests may have started audio threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A regular expression, hence the escaped parentheses and full stops.
    std::string message = std::string("FMOD error! \\(") + std::to_string(kMixerErrOutput) + "\\) " +
                          "The audio output device could not be opened\\.\n";
    // The statement runs in a child process, so the changed driver and the redirected output do
    // not reach the other tests. The redirection is needed because the framework matches only
    // standard error.
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
            dup2(2, 1);  // the message goes to standard output
            InitAudio();
        },
        testing::ExitedWithCode(255), message);
}

}  // namespace

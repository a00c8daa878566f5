#include "audio/audio.h"

#include <cstdio>
#include <cstdlib>

#include "audio/bank.h"
#include "core/clock.h"

namespace {

constexpr float kRocketSpacingMs = 200.0f;
constexpr float kPowerUpSpacingMs = 50.0f;
constexpr float kNoteSpacingMs = 100.0f;

// Without a working audio system the game cannot run: say why and stop.
// The line and the exit status are the game's fixed output: keep them as they are.
void CheckAudioResult() {
    if (gAudioResult == 0) return;
    std::printf("FMOD error! (%d) %s\n", gAudioResult, MixerResultText(gAudioResult));
    std::exit(-1);
}

// One step of a spaced queue: plays at most one pending request, then lets the
// frame's time count towards the spacing.
template <typename PlayFn>
void StepQueue(bool pending, float& timer, float spacing, PlayFn play) {
    // The timer is set, not added to, so lateness is not made up: with 16 ms frames a 200 ms
    // spacing starts a rocket every 13th frame, 208 ms apart.
    if (pending && timer <= 0.0f) {
        play();
        timer = spacing;
    }
    // Runs down with nothing pending too, so a request after a quiet spell plays at the next
    // update.
    timer -= static_cast<float>(gFrameDelta);
}

}  // namespace

void InitAudio() {
    gAudioResult = MixerCreate(&gAudioSystem);
    CheckAudioResult();
    gAudioResult = MixerInit(gAudioSystem, 100, kMixerInitNormal);
    CheckAudioResult();

    // A file that fails to open leaves its handle null; MixerPlay refuses that, so the layer stays
    // silent and the game goes on.
    MixerCreateStream(gAudioSystem, "data/part1.ogg", kMusicMode, &gMusicStreams[0]);
    MixerCreateStream(gAudioSystem, "data/part2.ogg", kMusicMode, &gMusicStreams[1]);
    MixerCreateStream(gAudioSystem, "data/part3.ogg", kMusicMode, &gMusicStreams[2]);

    // The samples come from DecodeSoundBank, which start-up runs on a thread of its own.
    MixerSound** samples[kBankSamples] = {&gPowerUpSound, &gRocketSound};
    for (int i = 0; i < 13; ++i) samples[2 + i] = &gScaleSounds[i];
    for (int i = 0; i < kBankSamples; ++i)
        MixerCreateSampleLater(gAudioSystem, BankSamplePath(i), kEffectMode, samples[i]);
}

void DecodeSoundBank(const std::atomic<bool>* stop) {
    for (int i = 0; i < kBankSamples; ++i) {
        if (stop != nullptr && stop->load()) return;
        MixerDecodeAhead(BankSamplePath(i), stop);
    }
}

void StartMusic() {
    for (int k = 0; k < 3; ++k) MixerPlay(gAudioSystem, kMixerChannelFree, gMusicStreams[k], &gMusicChannels[k]);
    // MixerPlay puts a channel at full volume, so the zeroing has to follow it.
    for (int k = 0; k < 3; ++k) MixerSetVolume(gMusicChannels[k], 0.0f);
}

namespace {

bool gMusicHalved = false;
float gMusicMix = 0.0f;
float gMusicLevel = 1.0f;
float gEffectsLevel = 1.0f;

// Halving comes after the layer's own clamp, so a halved layer is exactly half of what it was.
void SetLayerVolume(int layer, float volume) {
    volume = MixerClampVolume(volume) * gMusicLevel;
    MixerSetVolume(gMusicChannels[layer], gMusicHalved ? 0.5f * volume : volume);
}

// An effect starts at full volume: below its own level, it is set once as it starts.
void PlayEffect(int channelIndex, MixerSound* sound, MixerChannel** channel) {
    MixerPlay(gAudioSystem, channelIndex, sound, channel);
    if (gEffectsLevel != 1.0f && *channel != nullptr) MixerSetVolume(*channel, gEffectsLevel);
}

}  // namespace

// Fades layer 1 into 2 over the lower half of x and 2 into 3 over the upper, counting on the clamp
// for values below 0. The three volumes are 1, 0, 0 at x = 0; 0.5, 0.5, 0 at 0.25; 0, 1, 0 at 0.5;
// and 0, 0, 0.5 at 1.
void SetMusicMix(float x) {
    gMusicMix = x;
    SetLayerVolume(0, 1.0f - 2.0f * x);
    SetLayerVolume(1, x > 0.5f ? 2.0f - 2.0f * x : 2.0f * x);
    // Layer 3 only reaches half volume.
    SetLayerVolume(2, x - 0.5f);
}

void SetMusicHalved(bool halved) {
    gMusicHalved = halved;
    // The flag is read only when a layer's volume is set, so the kept mix is applied again.
    SetMusicMix(gMusicMix);
}

void SetMasterVolume(float volume) { MixerSetMasterVolume(gAudioSystem, volume); }

void SetMusicAndEffectsLevels(float music, float effects) {
    gMusicLevel = MixerClampVolume(music);
    gEffectsLevel = MixerClampVolume(effects);
    SetMusicMix(gMusicMix);
}

void ShutDownAudio() {
    // Frees the sounds and channels along with the system, so every handle below would dangle if
    // it were kept.
    MixerClose(gAudioSystem);
    gAudioSystem = nullptr;
    for (int k = 0; k < 3; ++k) {
        gMusicStreams[k] = nullptr;
        gMusicChannels[k] = nullptr;
    }
    gRocketSound = nullptr;
    gRocketChannel = nullptr;
    gPowerUpSound = nullptr;
    for (MixerChannel*& channel : gPowerUpChannels) channel = nullptr;
    for (MixerSound*& sound : gScaleSounds) sound = nullptr;
    gNoteChannel = nullptr;
}

bool gEffectsSilenced = false;

void SilenceEffects(bool silenced) { gEffectsSilenced = silenced; }
bool EffectsSilenced() { return gEffectsSilenced; }

void QueueRocketSound() {
    if (!gEffectsSilenced) ++gRocketPending;
}

void QueuePowerUpSound() {
    if (!gEffectsSilenced) ++gPowerUpPending;
}

void QueueNote(int index) {
    if (gEffectsSilenced) return;
    if (index < 0) index = 0;
    if (index > 12) index = 12;
    gNoteQueue.push_back(index);
}

void UpdateNoteQueue() {
    StepQueue(!gNoteQueue.empty(), gNoteTimer, kNoteSpacingMs, [] {
        int index = gNoteQueue.front();
        gNoteQueue.pop_front();
        PlayEffect(kMixerChannelReuse, gScaleSounds[index], &gNoteChannel);
    });
}

void UpdateRocketQueue() {
    StepQueue(gRocketPending > 0, gRocketTimer, kRocketSpacingMs, [] {
        PlayEffect(kMixerChannelReuse, gRocketSound, &gRocketChannel);
        --gRocketPending;
    });
}

void UpdatePowerUpQueue() {
    StepQueue(gPowerUpPending > 0, gPowerUpTimer, kPowerUpSpacingMs, [] {
        PlayEffect(kMixerChannelReuse, gPowerUpSound, &gPowerUpChannels[gPowerUpChannelIndex]);
        ++gPowerUpChannelIndex;
        if (gPowerUpChannelIndex > 4) gPowerUpChannelIndex = 0;
        --gPowerUpPending;
    });
}

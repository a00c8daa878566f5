// The audio module's state: the sound bank, the channels it plays on and the
// effect and note queues. Shared with the tests; the game uses audio/audio.h.
#pragma once

#include <deque>

#include "audio/mixer.h"

extern MixerSystem* gAudioSystem;
extern int gAudioResult;  // result of the last checked mixer call, 0 = success

extern MixerSound* gMusicStreams[3];    // music layers 1 to 3
extern MixerChannel* gMusicChannels[3];
extern MixerSound* gRocketSound;
extern MixerChannel* gRocketChannel;
extern MixerSound* gPowerUpSound;
extern MixerChannel* gPowerUpChannels[5];
extern MixerSound* gScaleSounds[13];    // notes, "data/scale/01.ogg" first

// The bank's samples: the power-up, the rocket and the 13 notes.
constexpr int kBankSamples = 15;
const char* BankSamplePath(int index);
extern MixerChannel* gNoteChannel;

extern int gRocketPending;
extern float gRocketTimer;  // ms until the next rocket may play
extern int gPowerUpPending;
extern float gPowerUpTimer;
extern int gPowerUpChannelIndex;  // 0 to 4
extern std::deque<int> gNoteQueue;
extern float gNoteTimer;

// Modes the bank opens its files with: looping music streams and one-shot samples.
constexpr unsigned kMusicMode = kMixerLoop | kMixerSoftware | kMixerExactLength;  // 0x4042
constexpr unsigned kEffectMode = kMixerSoftware | kMixerExactLength;              // 0x4040

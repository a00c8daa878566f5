/*
 * Holds the one set of audio handles, queue counts and timers that audio.cpp works on, and names
 * the bank's files.
 */
#include "audio/bank.h"

MixerSystem* gAudioSystem = nullptr;
int gAudioResult = 0;

MixerSound* gMusicStreams[3] = {};
MixerChannel* gMusicChannels[3] = {};
MixerSound* gRocketSound = nullptr;
MixerChannel* gRocketChannel = nullptr;
MixerSound* gPowerUpSound = nullptr;
MixerChannel* gPowerUpChannels[5] = {};
MixerSound* gScaleSounds[13] = {};
MixerChannel* gNoteChannel = nullptr;

int gRocketPending = 0;
// Zero lets the first queued rocket play at once.
float gRocketTimer = 0.0f;
int gPowerUpPending = 0;
float gPowerUpTimer = 0.0f;
int gPowerUpChannelIndex = 0;
std::deque<int> gNoteQueue;
float gNoteTimer = 0.0f;

// The order must match InitAudio's handles: 0 power-up, 1 rocket, then the notes, so 5 is 04.ogg.
// An index out of range gives an empty string, not null.
const char* BankSamplePath(int index) {
    static const char* const kPaths[kBankSamples] = {
        "data/G5 power up2.ogg", "data/G5 rakett.ogg", "data/scale/01.ogg", "data/scale/02.ogg",
        "data/scale/03.ogg",     "data/scale/04.ogg",  "data/scale/05.ogg", "data/scale/06.ogg",
        "data/scale/07.ogg",     "data/scale/08.ogg",  "data/scale/09.ogg", "data/scale/10.ogg",
        "data/scale/11.ogg",     "data/scale/12.ogg",  "data/scale/13.ogg",
    };
    return index >= 0 && index < kBankSamples ? kPaths[index] : "";
}

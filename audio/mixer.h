// Our small software mixer over SDL's audio device: Ogg Vorbis sounds played on
// a fixed set of channels, mixed to 44100 Hz stereo 16-bit.
//
// A sample is decoded whole into memory when it is created, or ahead on a
// thread of the game's (MixerCreateSampleLater); a stream keeps its file open
// and is decoded while it plays. Handles are plain pointers owned by
// the system; an empty (null) handle makes every call on it do nothing.
// Calls from the game thread lock the device around the state the audio
// callback reads.
#pragma once

#include <atomic>
#include <cstdint>

struct MixerSystem;
struct MixerSound;
struct MixerChannel;

// Result codes: 0 is success.
enum MixerResult {
    kMixerOk = 0,
    kMixerErrInvalidParam = 1,
    kMixerErrMemory = 2,
    kMixerErrOutput = 3,
    kMixerErrAlreadyOpen = 4,
    kMixerErrNotReady = 5,
    kMixerErrFileNotFound = 6,
    kMixerErrFormat = 7,
    kMixerErrNoChannel = 8,
};

// Mode bits of a sound. Only kMixerLoop changes playback: the mixer is always in
// software and always knows a file's exact length, so the other two are accepted
// for the callers that pass them and otherwise ignored.
constexpr unsigned kMixerLoop = 0x2;
constexpr unsigned kMixerSoftware = 0x40;
constexpr unsigned kMixerExactLength = 0x4000;

// Init flags.
constexpr unsigned kMixerInitNormal = 0;
// No output device: the mixer only renders when MixerRender is called.
constexpr unsigned kMixerInitNoOutput = 0x1;

// Channel index for MixerPlay: any free channel, or the one the handle names.
constexpr int kMixerChannelFree = -1;
constexpr int kMixerChannelReuse = -2;

constexpr int kMixerRate = 44100;
constexpr int kMixerDeviceFrames = 1024;  // about 23 ms per device buffer
constexpr int kMixerMaxChannels = 1024;
// The most frames a sample (not a stream) holds; a file that decodes to more is
// a format error. Over three minutes at 44100 Hz and 64 MB of stereo floats, far
// past any effect or note; a few MB of encoded silence would otherwise decode
// to gigabytes. Positions shifted by 32 bits stay far below 2^63.
constexpr int64_t kMixerMaxSampleFrames = int64_t(1) << 23;

// Text of a result code; "Unknown error." outside the table.
const char* MixerResultText(int result);

// Creates a system (no output yet) into *system.
int MixerCreate(MixerSystem** system);
// Opens the output with room for maxChannels channels (1 to kMixerMaxChannels).
int MixerInit(MixerSystem* system, int maxChannels, unsigned flags);
// Closes the output and frees the system with every sound and channel it made.
// The game calls it once, as it shuts its audio down (ShutDownAudio).
void MixerClose(MixerSystem* system);

// A stream decoded from disk while it plays. On failure *sound stays as it was.
int MixerCreateStream(MixerSystem* system, const char* path, unsigned mode, MixerSound** sound);
// A sample decoded whole now. On failure *sound stays as it was.
int MixerCreateSample(MixerSystem* system, const char* path, unsigned mode, MixerSound** sound);
// A sample whose file is decoded by MixerDecodeAhead, before or after, on any
// thread: the handle is made at once, and until the frames are there playing
// it is skipped (MixerPlay answers kMixerErrNotReady), as it is for good if
// the file fails. Nothing here waits for the decoding.
int MixerCreateSampleLater(MixerSystem* system, const char* path, unsigned mode, MixerSound** sound);
// Decodes a sample's file for MixerCreateSampleLater. Safe on a thread of its
// own; a path already decoded is not decoded again. Once *stop is set it
// returns within one small read, leaving the file undecoded.
void MixerDecodeAhead(const char* path, const std::atomic<bool>* stop = nullptr);
// Whether the sample has its frames and can play (a sample made by
// MixerCreateSampleLater takes them here once they are decoded).
bool MixerSoundReady(MixerSound* sound);

// Starts sound at once at volume 1. channelIndex is kMixerChannelFree (a free
// channel, written to *channel), kMixerChannelReuse (the channel *channel names,
// whose sound is cut; acts as free when *channel is empty) or a channel number.
// An empty sound does nothing and leaves *channel as it was. A stream plays on
// one channel at a time: playing it again moves it to the new channel.
int MixerPlay(MixerSystem* system, int channelIndex, MixerSound* sound, MixerChannel** channel);
// A linear volume clamped to 0..1; NaN is 0.
inline float MixerClampVolume(float volume) { return !(volume > 0.0f) ? 0.0f : volume > 1.0f ? 1.0f : volume; }
// Linear volume, clamped to 0..1, heard from the next mixed frame.
int MixerSetVolume(MixerChannel* channel, float volume);
// Linear volume of the whole mix, clamped to 0..1, applied before the limiter.
void MixerSetMasterVolume(MixerSystem* system, float volume);

// Mixes the next frames into out (interleaved stereo). Called by the device;
// also callable directly on a system made with kMixerInitNoOutput. A limiter
// (audio/limiter.h) ends the mix: it keeps every sample below full scale and
// delays the sound by kLimiterLookahead frames.
void MixerRender(MixerSystem* system, int16_t* out, int frames);

// Queries for tests and tools.
bool MixerChannelPlaying(const MixerChannel* channel);
MixerSound* MixerChannelSound(const MixerChannel* channel);
float MixerChannelVolume(const MixerChannel* channel);
int MixerChannelNumber(const MixerChannel* channel);
// How many times a sound was started on the channel.
int MixerChannelStarts(const MixerChannel* channel);
// How many channels of the system play sound now.
int MixerCountPlaying(MixerSystem* system, const MixerSound* sound);
bool MixerSoundIsStream(const MixerSound* sound);
bool MixerSoundLoops(const MixerSound* sound);
int MixerSoundRate(const MixerSound* sound);
int MixerSoundChannels(const MixerSound* sound);
int64_t MixerSoundFrames(const MixerSound* sound);

// What the parts of the mixer share: the records behind the handles of
// audio/mixer.h, the fixed-point position and the lock around the device.
// Only the mixer's own files include it.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/limiter.h"
#include "audio/mixer.h"
#include "audio/ogg_decoder.h"

// Positions are source frames in 32.32 fixed point, so resampling never drifts.
constexpr int kFracBits = 32;
constexpr float kFracScale = 1.0f / 4294967296.0f;
// Decoded frames a stream keeps ahead; enough for one device buffer at up to
// four times the output rate, and refills happen in pieces for faster files.
constexpr int kStreamFrames = 4096;
// Holes in a damaged file are skipped; this many in one pass ends it.
constexpr int kMaxHoles = 64;

// A sample file decoded whole, on whichever thread decodes ahead. The decoding
// thread fills it and then sets state; the game thread reads it only after
// seeing state set, and then owns it.
struct DecodedAhead {
    enum { kWaiting, kDecoded, kFailed, kTaken };
    std::atomic<int> state{kWaiting};
    int rate = 0;
    int chans = 0;
    std::vector<float> data;  // frames, interleaved, without the guard frame
};

struct MixerDecoder {
    std::unique_ptr<cOggDecoder> ogg;
    std::vector<float> buffer;  // kStreamFrames frames plus a guard frame
    int count = 0;              // decoded frames in the buffer
    bool ended = false;         // no frames after the buffer; a silent guard frame follows them
    bool rewind = true;         // start from the top on the next refill
    MixerChannel* owner = nullptr;
};

struct MixerSound {
    MixerSystem* system = nullptr;
    bool loop = false;
    int rate = 0;
    int chans = 0;
    int64_t frames = 0;
    int64_t step = 0;          // source frames per output frame, 32.32
    std::vector<float> data;   // a sample's frames, interleaved, plus a guard frame
    std::unique_ptr<MixerDecoder> decoder;  // streams only
    struct DecodedAhead* pending = nullptr;  // a sample whose frames are still being decoded
};

struct MixerChannel {
    MixerSystem* system = nullptr;
    int number = 0;
    MixerSound* sound = nullptr;
    bool playing = false;
    bool handedOut = false;
    float volume = 1.0f;
    int64_t pos = 0;
    int starts = 0;
};

struct MixerSystem {
    bool ready = false;
    bool device = false;
    bool startedAudio = false;  // we initialised SDL's audio subsystem ourselves
    std::vector<MixerChannel> channels;
    std::vector<std::unique_ptr<MixerSound>> sounds;
    std::vector<float> mix;  // one device buffer of stereo frames
    float masterVolume = 1.0f;
    Limiter limiter;
};

// Holds the device lock while the audio callback could be running.
class DeviceLock {
public:
    explicit DeviceLock(const MixerSystem* system) : locked_(system != nullptr && system->device) {
        if (locked_) SDL_LockAudio();
    }
    ~DeviceLock() {
        if (locked_) SDL_UnlockAudio();
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    bool locked_;
};

// The audio thread's side (audio/mixer_render.cpp); the game thread calls
// these only under a DeviceLock.
void StopChannel(MixerChannel& channel);
void RenderBlocks(MixerSystem& system, int16_t* out, int frames);
void DeviceCallback(void* user, Uint8* stream, int len);

// The decoding side (audio/mixer_decode.cpp).
// Opens path as Ogg Vorbis with the build's decoder and checks what it reports.
std::unique_ptr<cOggDecoder> OpenOgg(const char* path, int& result);
// Decodes a whole file into frames (interleaved, no guard frame). More than
// kMixerMaxSampleFrames is a format error, found without decoding further.
// Once *stop is set it gives up between reads, with kMixerErrNotReady.
int DecodeWhole(const char* path, int& rate, int& chans, std::vector<float>& data,
                const std::atomic<bool>* stop = nullptr);
// The entry of a file decoded ahead, made waiting on first use.
DecodedAhead* AheadEntry(const char* path);

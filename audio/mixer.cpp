#include "audio/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "app/platform.h"
#include "audio/ogg_decoder.h"
#include "audio/limiter.h"

namespace {

// Positions are source frames in 32.32 fixed point, so resampling never drifts.
constexpr int kFracBits = 32;
constexpr float kFracScale = 1.0f / 4294967296.0f;
// Decoded frames a stream keeps ahead; enough for one device buffer at up to
// four times the output rate, and refills happen in pieces for faster files.
constexpr int kStreamFrames = 4096;
constexpr int kMaxRate = 384000;
// Holes in a damaged file are skipped; this many in one refill ends the pass.
constexpr int kMaxHoles = 64;
// The limiter keeps the mix this far below full scale and lets go this slowly.
constexpr float kLimitDb = -1.0f;
constexpr float kLimitReleaseMs = 50.0f;
// Room a sample gets before it decodes: what the file claims, up to this.
constexpr int64_t kReserveFrames = 1 << 20;

// The one system that owns the SDL audio device, if any.
MixerSystem* gDeviceOwner = nullptr;

}  // namespace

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

namespace {

// Never freed: a decoding thread may still be filling an entry while the
// process ends.
std::mutex& gAheadLock = *new std::mutex;
std::map<std::string, std::unique_ptr<DecodedAhead>>& gAhead = *new std::map<std::string, std::unique_ptr<DecodedAhead>>;

DecodedAhead* AheadEntry(const char* path) {
    std::lock_guard<std::mutex> lock(gAheadLock);
    std::unique_ptr<DecodedAhead>& entry = gAhead[path];
    if (!entry) entry = std::make_unique<DecodedAhead>();
    return entry.get();
}

}  // namespace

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

namespace {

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

void StopChannel(MixerChannel& channel) {
    channel.playing = false;
    MixerSound* sound = channel.sound;
    if (sound != nullptr && sound->decoder && sound->decoder->owner == &channel) sound->decoder->owner = nullptr;
}

// Appends decoded frames until the stream buffer is full or the file ends.
// Frames before the channel's position are dropped first.
void RefillStream(MixerSound& sound, MixerChannel& channel) {
    MixerDecoder& dec = *sound.decoder;
    const int chans = sound.chans;
    int passStart = dec.rewind ? 0 : -1;  // where a pass from the top began in the buffer
    if (dec.rewind) {
        dec.rewind = false;
        dec.count = 0;
        dec.ended = !dec.ogg->Rewind();
    } else {
        int64_t drop = std::min<int64_t>(channel.pos >> kFracBits, dec.count);
        std::memmove(dec.buffer.data(), dec.buffer.data() + drop * chans,
                     sizeof(float) * static_cast<size_t>((dec.count - drop) * chans));
        dec.count -= static_cast<int>(drop);
        channel.pos -= drop << kFracBits;
    }

    bool seekedEmpty = false;  // a rewind that has not produced a frame yet
    int holes = 0;
    while (!dec.ended && dec.count < kStreamFrames) {
        float* out = dec.buffer.data() + static_cast<size_t>(dec.count) * chans;
        long got = dec.ogg->Read(out, kStreamFrames - dec.count);
        if (got > 0) {
            dec.count += static_cast<int>(got);
            seekedEmpty = false;
            continue;
        }
        if (got == kOggLayoutChanged) {
            dec.ended = true;  // a chained part in another layout: stop there
            break;
        }
        if (got == kOggHole && ++holes < kMaxHoles) continue;
        // End of the file, or data we cannot decode: loop or end here.
        if (sound.loop && passStart >= 0 && dec.count > passStart) {
            // The whole loop is in the buffer: repeat it there as often as it
            // fits whole, rather than seek back once per pass (a loop of a few
            // frames would cost seconds of decoding per second of sound).
            size_t pass = static_cast<size_t>(dec.count - passStart) * chans;
            int repeats = (kStreamFrames - dec.count) / (dec.count - passStart);
            if (repeats > 0) {
                float* begin = dec.buffer.data() + static_cast<size_t>(passStart) * chans;
                for (int r = 1; r <= repeats; ++r) std::copy_n(begin, pass, begin + r * pass);
                dec.count += repeats * (dec.count - passStart);
                // The next refill starts a pass from the top again.
                break;
            }
        }
        if (sound.loop && !seekedEmpty && dec.ogg->Rewind()) {
            seekedEmpty = true;
            passStart = dec.count;
            continue;
        }
        dec.ended = true;
    }
    if (dec.ended) std::fill_n(dec.buffer.data() + static_cast<size_t>(dec.count) * chans, chans, 0.0f);
}

template <int kChans>
void MixRun(const float* src, int64_t& pos, int64_t step, float volume, float* acc, int frames) {
    for (int i = 0; i < frames; ++i) {
        const float* a = src + (pos >> kFracBits) * kChans;
        float f = static_cast<float>(static_cast<uint32_t>(pos)) * kFracScale;
        if (kChans == 1) {
            float v = (a[0] + (a[1] - a[0]) * f) * volume;
            acc[0] += v;
            acc[1] += v;
        } else {
            acc[0] += (a[0] + (a[2] - a[0]) * f) * volume;
            acc[1] += (a[1] + (a[3] - a[1]) * f) * volume;
        }
        acc += 2;
        pos += step;
    }
}

// Adds frames of the channel into acc (interleaved stereo) and advances it.
void MixChannel(MixerChannel& channel, float* acc, int frames) {
    MixerSound& sound = *channel.sound;
    int done = 0;
    while (done < frames && channel.playing) {
        const float* src;
        int64_t avail;  // frames whose following frame is readable too
        if (sound.decoder) {
            const MixerDecoder& dec = *sound.decoder;
            src = dec.buffer.data();
            if (dec.rewind) avail = -1;  // the buffer still holds the previous play
            else avail = dec.ended ? dec.count : dec.count - 1;
        } else {
            src = sound.data.data();
            avail = sound.frames;
        }
        if ((channel.pos >> kFracBits) >= avail) {
            if (sound.decoder) {
                if (sound.decoder->ended && !sound.decoder->rewind) {
                    StopChannel(channel);
                    break;
                }
                RefillStream(sound, channel);
                const MixerDecoder& dec = *sound.decoder;
                if (!dec.ended && (channel.pos >> kFracBits) >= dec.count - 1) StopChannel(channel);
            } else if (sound.loop) {
                channel.pos %= sound.frames << kFracBits;
            } else {
                StopChannel(channel);
            }
            continue;
        }
        int64_t left = ((avail << kFracBits) - channel.pos + sound.step - 1) / sound.step;
        int run = static_cast<int>(std::min<int64_t>(left, frames - done));
        if (channel.volume > 0.0f) {
            if (sound.chans == 1)
                MixRun<1>(src, channel.pos, sound.step, channel.volume, acc + 2 * done, run);
            else
                MixRun<2>(src, channel.pos, sound.step, channel.volume, acc + 2 * done, run);
        } else {
            channel.pos += sound.step * run;
        }
        done += run;
    }
}

void RenderBlocks(MixerSystem& system, int16_t* out, int frames) {
    while (frames > 0) {
        int n = std::min(frames, kMixerDeviceFrames);
        float* acc = system.mix.data();
        std::fill_n(acc, 2 * n, 0.0f);
        for (MixerChannel& channel : system.channels)
            if (channel.playing) MixChannel(channel, acc, n);
        // The player's volume scales the whole mix, so its balance stays; the limiter still ends it.
        if (system.masterVolume != 1.0f)
            for (int i = 0; i < 2 * n; ++i) acc[i] *= system.masterVolume;
        LimiterProcess(system.limiter, acc, n);
        for (int i = 0; i < 2 * n; ++i) {
            float v = acc[i] * 32767.0f;
            // The limiter keeps the mix below full scale; these checks only keep
            // the conversion defined whatever comes.
            if (v > 32767.0f) v = 32767.0f;
            else if (v < -32768.0f) v = -32768.0f;
            else if (v != v) v = 0.0f;
            out[i] = static_cast<int16_t>(v < 0.0f ? v - 0.5f : v + 0.5f);
        }
        out += 2 * n;
        frames -= n;
    }
}

void DeviceCallback(void* user, Uint8* stream, int len) {
    int frames = len / 4;
    RenderBlocks(*static_cast<MixerSystem*>(user), reinterpret_cast<int16_t*>(stream), frames);
    std::memset(stream + frames * 4, 0, static_cast<size_t>(len - frames * 4));
}

// Opens path as Ogg Vorbis with the build's decoder and checks what it reports.
std::unique_ptr<cOggDecoder> OpenOgg(const char* path, int& result) {
    std::unique_ptr<cOggDecoder> ogg(PlatformOpenOgg(path, result));
    if (!ogg) return nullptr;
    if (ogg->channels < 1 || ogg->channels > 2 || ogg->rate < 1 || ogg->rate > kMaxRate || ogg->frames <= 0) {
        result = kMixerErrFormat;
        return nullptr;
    }
    result = kMixerOk;
    return ogg;
}

int CheckCreate(const MixerSystem* system, const char* path, MixerSound** sound) {
    if (system == nullptr || path == nullptr || sound == nullptr) return kMixerErrInvalidParam;
    if (!system->ready) return kMixerErrNotReady;
    return kMixerOk;
}

MixerSound* AddSound(MixerSystem* system, std::unique_ptr<MixerSound> sound, int rate, int chans,
                     int64_t frames, unsigned mode) {
    sound->system = system;
    sound->loop = (mode & kMixerLoop) != 0;
    sound->rate = rate;
    sound->chans = chans;
    sound->frames = frames;
    sound->step = (static_cast<int64_t>(rate) << kFracBits) / kMixerRate;
    system->sounds.push_back(std::move(sound));
    return system->sounds.back().get();
}

}  // namespace

const char* MixerResultText(int result) {
    switch (result) {
        case kMixerOk: return "No errors.";
        case kMixerErrInvalidParam: return "An invalid parameter was passed to the mixer.";
        case kMixerErrMemory: return "Not enough memory.";
        case kMixerErrOutput: return "The audio output device could not be opened.";
        case kMixerErrAlreadyOpen: return "The mixer or the audio output is already open.";
        case kMixerErrNotReady: return "The mixer has not been initialised.";
        case kMixerErrFileNotFound: return "The sound file could not be found.";
        case kMixerErrFormat: return "The sound file is not Ogg Vorbis or could not be decoded.";
        case kMixerErrNoChannel: return "Every channel is in use.";
        default: return "Unknown error.";
    }
}

int MixerCreate(MixerSystem** system) {
    if (system == nullptr) return kMixerErrInvalidParam;
    MixerSystem* made = new (std::nothrow) MixerSystem;
    if (made == nullptr) return kMixerErrMemory;
    *system = made;
    return kMixerOk;
}

int MixerInit(MixerSystem* system, int maxChannels, unsigned flags) {
    if (system == nullptr || maxChannels < 1 || maxChannels > kMixerMaxChannels) return kMixerErrInvalidParam;
    if (system->ready) return kMixerErrAlreadyOpen;
    bool output = (flags & kMixerInitNoOutput) == 0;
    if (output && gDeviceOwner != nullptr) return kMixerErrAlreadyOpen;
    try {
        system->channels.resize(static_cast<size_t>(maxChannels));
        system->mix.resize(2 * kMixerDeviceFrames);
    } catch (const std::bad_alloc&) {
        return kMixerErrMemory;
    }
    LimiterInit(system->limiter, kLimitDb, kLimitReleaseMs, kMixerRate);
    for (int i = 0; i < maxChannels; ++i) {
        system->channels[i].system = system;
        system->channels[i].number = i;
    }
    if (output) {
        if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) return kMixerErrOutput;
            system->startedAudio = true;
        }
        SDL_AudioSpec want;
        std::memset(&want, 0, sizeof want);
        want.freq = kMixerRate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = static_cast<Uint16>(PlatformAudioDeviceFrames());
        want.callback = DeviceCallback;
        want.userdata = system;
        // Without an obtained format SDL converts to exactly this one for us.
        if (SDL_OpenAudio(&want, nullptr) < 0) {
            if (system->startedAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
            system->startedAudio = false;
            return kMixerErrOutput;
        }
        system->device = true;
        gDeviceOwner = system;
    }
    system->ready = true;
    if (output) SDL_PauseAudio(0);
    return kMixerOk;
}

void MixerClose(MixerSystem* system) {
    if (system == nullptr) return;
    if (system->device) {
        SDL_CloseAudio();
        gDeviceOwner = nullptr;
    }
    if (system->startedAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    delete system;
}

int MixerCreateStream(MixerSystem* system, const char* path, unsigned mode, MixerSound** sound) {
    int result = CheckCreate(system, path, sound);
    if (result != kMixerOk) return result;
    std::unique_ptr<MixerSound> made;
    std::unique_ptr<MixerDecoder> dec;
    try {
        made = std::make_unique<MixerSound>();
        dec = std::make_unique<MixerDecoder>();
    } catch (const std::bad_alloc&) {
        return kMixerErrMemory;
    }
    dec->ogg = OpenOgg(path, result);
    if (!dec->ogg) return result;
    const int rate = dec->ogg->rate, chans = dec->ogg->channels;
    const int64_t frames = dec->ogg->frames;
    try {
        dec->buffer.resize(static_cast<size_t>(kStreamFrames + 1) * chans);
        made->decoder = std::move(dec);
        *sound = AddSound(system, std::move(made), rate, chans, frames, mode);
    } catch (const std::bad_alloc&) {
        return kMixerErrMemory;
    }
    return kMixerOk;
}

namespace {

// Decodes a whole file into frames (interleaved, no guard frame). More than
// kMixerMaxSampleFrames is a format error, found without decoding further.
// Once *stop is set it gives up between reads, with kMixerErrNotReady.
int DecodeWhole(const char* path, int& rate, int& chans, std::vector<float>& data,
                const std::atomic<bool>* stop = nullptr) {
    int result = kMixerOk;
    std::unique_ptr<cOggDecoder> ogg = OpenOgg(path, result);
    if (!ogg) return result;
    rate = ogg->rate;
    chans = ogg->channels;
    const int64_t frames = std::min(ogg->frames, kMixerMaxSampleFrames + 1);

    // The length is what the file's last page claims: room is made as frames
    // decode, so a file cannot claim its way to a huge allocation.
    try {
        data.reserve(static_cast<size_t>(std::min<int64_t>(frames, kReserveFrames) + 1) * chans);
    } catch (const std::bad_alloc&) {
        return kMixerErrMemory;
    }
    int64_t count = 0;
    int holes = 0;
    while (count < frames) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) return kMixerErrNotReady;
        int want = static_cast<int>(std::min<int64_t>(frames - count, 4096));
        try {
            data.resize(static_cast<size_t>(count + want + 1) * chans);
        } catch (const std::bad_alloc&) {
            return kMixerErrMemory;
        }
        long got = ogg->Read(data.data() + count * chans, want);
        if (got == kOggHole && ++holes < kMaxHoles) continue;
        if (got <= 0) break;
        count += got;
    }
    if (count == 0 || count > kMixerMaxSampleFrames) return kMixerErrFormat;
    data.resize(static_cast<size_t>(count) * chans);
    return kMixerOk;
}

// Gives a made sample its decoded frames and the guard frame that lets the
// mixer interpolate past the last one.
MixerSound* AddSample(MixerSystem* system, std::unique_ptr<MixerSound> made, int rate, int chans,
                      std::vector<float> data, unsigned mode) {
    const int64_t count = static_cast<int64_t>(data.size()) / chans;
    made->data = std::move(data);
    bool loop = (mode & kMixerLoop) != 0;
    for (int c = 0; c < chans; ++c) made->data.push_back(loop ? made->data[c] : 0.0f);
    return AddSound(system, std::move(made), rate, chans, count, mode);
}

// Takes the frames of a sample decoded ahead once they are there; true when
// the sample can play.
bool TakeDecoded(MixerSound& sound) {
    DecodedAhead* ahead = sound.pending;
    if (ahead == nullptr) return true;
    int state = ahead->state.load(std::memory_order_acquire);
    // Failed (or taken by another sample made for the same file): silent for good.
    if (state != DecodedAhead::kDecoded) return false;
    sound.pending = nullptr;
    ahead->state.store(DecodedAhead::kTaken, std::memory_order_relaxed);
    const int chans = ahead->chans;
    sound.data = std::move(ahead->data);
    bool loop = sound.loop;
    sound.frames = static_cast<int64_t>(sound.data.size()) / chans;
    try {
        for (int c = 0; c < chans; ++c) sound.data.push_back(loop ? sound.data[c] : 0.0f);
    } catch (const std::bad_alloc&) {
        sound.frames = 0;
        return false;
    }
    sound.rate = ahead->rate;
    sound.chans = chans;
    sound.step = (static_cast<int64_t>(sound.rate) << kFracBits) / kMixerRate;
    return true;
}

}  // namespace

int MixerCreateSample(MixerSystem* system, const char* path, unsigned mode, MixerSound** sound) {
    int result = CheckCreate(system, path, sound);
    if (result != kMixerOk) return result;
    std::unique_ptr<MixerSound> made;
    try {
        made = std::make_unique<MixerSound>();
    } catch (const std::bad_alloc&) {
        return kMixerErrMemory;
    }
    int rate = 0, chans = 0;
    std::vector<float> data;
    result = DecodeWhole(path, rate, chans, data);
    if (result != kMixerOk) return result;
    try {
        *sound = AddSample(system, std::move(made), rate, chans, std::move(data), mode);
    } catch (const std::bad_alloc&) {
        return kMixerErrMemory;
    }
    return kMixerOk;
}

int MixerCreateSampleLater(MixerSystem* system, const char* path, unsigned mode, MixerSound** sound) {
    int result = CheckCreate(system, path, sound);
    if (result != kMixerOk) return result;
    DecodedAhead* ahead = AheadEntry(path);
    // Each file decoded ahead serves one sample; another one decodes its own now.
    if (ahead->state.load(std::memory_order_acquire) == DecodedAhead::kTaken)
        return MixerCreateSample(system, path, mode, sound);
    try {
        auto made = std::make_unique<MixerSound>();
        made->pending = ahead;
        *sound = AddSound(system, std::move(made), 0, 1, 0, mode);
    } catch (const std::bad_alloc&) {
        return kMixerErrMemory;
    }
    return kMixerOk;
}

void MixerDecodeAhead(const char* path, const std::atomic<bool>* stop) {
    if (path == nullptr) return;
    DecodedAhead* ahead = AheadEntry(path);
    if (ahead->state.load(std::memory_order_acquire) != DecodedAhead::kWaiting) return;
    int rate = 0, chans = 0;
    std::vector<float> data;
    int result = DecodeWhole(path, rate, chans, data, stop);
    // Stopped: left waiting, as a file not reached yet is.
    if (result == kMixerErrNotReady) return;
    ahead->rate = rate;
    ahead->chans = chans;
    ahead->data = std::move(data);
    ahead->state.store(result == kMixerOk ? DecodedAhead::kDecoded : DecodedAhead::kFailed,
                       std::memory_order_release);
}

bool MixerSoundReady(MixerSound* sound) { return sound != nullptr && TakeDecoded(*sound); }

namespace {

MixerChannel* PickFreeChannel(MixerSystem& system) {
    // Prefer a channel no handle names yet, so a later reuse through an old
    // handle does not cut a sound started here.
    MixerChannel* idle = nullptr;
    for (MixerChannel& channel : system.channels) {
        if (channel.playing) continue;
        if (!channel.handedOut) return &channel;
        if (idle == nullptr) idle = &channel;
    }
    return idle;
}

}  // namespace

int MixerPlay(MixerSystem* system, int channelIndex, MixerSound* sound, MixerChannel** channel) {
    if (system == nullptr || sound == nullptr || sound->system != system) return kMixerErrInvalidParam;
    if (!system->ready) return kMixerErrNotReady;
    // Not decoded yet (or never will be): skipped, as an empty sound is.
    if (!TakeDecoded(*sound)) return kMixerErrNotReady;
    DeviceLock lock(system);
    MixerChannel* target = nullptr;
    if (channelIndex == kMixerChannelReuse && channel != nullptr && *channel != nullptr) {
        if ((*channel)->system != system) return kMixerErrInvalidParam;
        target = *channel;
    } else if (channelIndex == kMixerChannelReuse || channelIndex == kMixerChannelFree) {
        target = PickFreeChannel(*system);
        if (target == nullptr) return kMixerErrNoChannel;
    } else if (channelIndex >= 0 && channelIndex < static_cast<int>(system->channels.size())) {
        target = &system->channels[static_cast<size_t>(channelIndex)];
    } else {
        return kMixerErrInvalidParam;
    }

    StopChannel(*target);
    if (sound->decoder) {
        // A stream has one read position: it moves to the new channel.
        MixerChannel* previous = sound->decoder->owner;
        if (previous != nullptr) StopChannel(*previous);
        sound->decoder->owner = target;
        sound->decoder->rewind = true;
    }
    target->sound = sound;
    target->pos = 0;
    target->volume = 1.0f;
    target->playing = true;
    target->handedOut = true;
    ++target->starts;
    if (channel != nullptr) *channel = target;
    return kMixerOk;
}

int MixerSetVolume(MixerChannel* channel, float volume) {
    if (channel == nullptr) return kMixerErrInvalidParam;
    if (!(volume > 0.0f)) volume = 0.0f;  // NaN too
    if (volume > 1.0f) volume = 1.0f;
    DeviceLock lock(channel->system);
    channel->volume = volume;
    return kMixerOk;
}

void MixerRender(MixerSystem* system, int16_t* out, int frames) {
    if (out == nullptr || frames <= 0) return;
    if (system == nullptr || !system->ready) {
        std::memset(out, 0, sizeof(int16_t) * 2 * static_cast<size_t>(frames));
        return;
    }
    DeviceLock lock(system);
    RenderBlocks(*system, out, frames);
}

bool MixerChannelPlaying(const MixerChannel* channel) {
    if (channel == nullptr) return false;
    DeviceLock lock(channel->system);
    return channel->playing;
}

MixerSound* MixerChannelSound(const MixerChannel* channel) {
    if (channel == nullptr) return nullptr;
    DeviceLock lock(channel->system);
    return channel->sound;
}

void MixerSetMasterVolume(MixerSystem* system, float volume) {
    if (system == nullptr) return;
    if (!(volume > 0.0f)) volume = 0.0f;  // NaN too
    if (volume > 1.0f) volume = 1.0f;
    DeviceLock lock(system);
    system->masterVolume = volume;
}

float MixerChannelVolume(const MixerChannel* channel) {
    if (channel == nullptr) return 0.0f;
    DeviceLock lock(channel->system);
    return channel->volume;
}

int MixerChannelNumber(const MixerChannel* channel) { return channel == nullptr ? -1 : channel->number; }

int MixerChannelStarts(const MixerChannel* channel) {
    if (channel == nullptr) return 0;
    DeviceLock lock(channel->system);
    return channel->starts;
}

int MixerCountPlaying(MixerSystem* system, const MixerSound* sound) {
    if (system == nullptr) return 0;
    DeviceLock lock(system);
    int count = 0;
    for (const MixerChannel& channel : system->channels)
        if (channel.playing && channel.sound == sound) ++count;
    return count;
}

bool MixerSoundIsStream(const MixerSound* sound) { return sound != nullptr && sound->decoder != nullptr; }
bool MixerSoundLoops(const MixerSound* sound) { return sound != nullptr && sound->loop; }
int MixerSoundRate(const MixerSound* sound) { return sound == nullptr ? 0 : sound->rate; }
int MixerSoundChannels(const MixerSound* sound) { return sound == nullptr ? 0 : sound->chans; }
int64_t MixerSoundFrames(const MixerSound* sound) { return sound == nullptr ? 0 : sound->frames; }

// The bank's side of the mixer, on the game thread: making the system, the
// sounds and the channels behind the handles, and every public call on them.
// What runs on the audio thread is in audio/mixer_render.cpp, the decoding of
// sample files in audio/mixer_decode.cpp.
#include "audio/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "audio/limiter.h"
#include "audio/mixer_types.h"
#include "audio/ogg_decoder.h"

namespace {

// The limiter keeps the mix this far below full scale and lets go this slowly.
constexpr float kLimitDb = -1.0f;
constexpr float kLimitReleaseMs = 50.0f;

// The one system that owns the SDL audio device, if any.
MixerSystem* gDeviceOwner = nullptr;

// Shared gate of the create calls. The order matters: system is tested for null before its ready
// flag is read, so nothing is opened or decoded for a system that MixerInit has not finished.
int CheckCreate(const MixerSystem* system, const char* path, MixerSound** sound) {
    if (system == nullptr || path == nullptr || sound == nullptr) return kMixerErrInvalidParam;
    if (!system->ready) return kMixerErrNotReady;
    return kMixerOk;
}

// Source frames per output frame, 32.32.
int64_t StepFor(int rate) { return (static_cast<int64_t>(rate) << kFracBits) / kMixerRate; }

// The frame after a sample's last, so that the mixer can interpolate past it:
// the first frame again for a loop, silence otherwise.
void AddGuardFrame(std::vector<float>& data, int chans, bool loop) {
    // Appends one value per channel. A loop reads frame 0, so data must hold at least one frame,
    // which DecodeWhole ensures by refusing files that decode to none. MixRun reads this frame as
    // the right-hand neighbour when it interpolates from the last real one.
    for (int c = 0; c < chans; ++c) data.push_back(loop ? data[static_cast<std::size_t>(c)] : 0.0f);
}

// Fills in what playback needs and hands ownership to the system. The list holds pointers, so
// handles given out earlier stay valid when it grows. If growing throws, the sound is still owned
// here and is freed on the way out.
MixerSound* AddSound(MixerSystem* system, std::unique_ptr<MixerSound> sound, int rate, int chans,
                     int64_t frames, unsigned mode) {
    sound->system = system;
    sound->loop = (mode & kMixerLoop) != 0;
    sound->rate = rate;
    sound->chans = chans;
    sound->frames = frames;
    // The step is how far the read position moves per mixed frame: a 22050 Hz file gives 0.5 of a
    // source frame, a 44100 Hz one exactly 1.
    sound->step = StepFor(rate);
    system->sounds.push_back(std::move(sound));
    return system->sounds.back().get();
}

}  // namespace

// The game's fixed output (its failure line quotes these): keep them word for word.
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

// Allocates first, opens the device next and marks the system ready last. A failure on the way
// leaves ready false, so the create and play calls keep refusing the system.
int MixerInit(MixerSystem* system, int maxChannels, unsigned flags) {
    if (system == nullptr || maxChannels < 1 || maxChannels > kMixerMaxChannels) return kMixerErrInvalidParam;
    if (system->ready) return kMixerErrAlreadyOpen;
    bool output = (flags & kMixerInitNoOutput) == 0;
    if (output && gDeviceOwner != nullptr) return kMixerErrAlreadyOpen;
    try {
        // Channel handles are pointers into this vector, so it must keep this size once MixerPlay
        // has given any out.
        system->channels.resize(static_cast<size_t>(maxChannels));
        // Two floats per frame. RenderBlocks works in pieces of at most kMixerDeviceFrames, so
        // this buffer serves requests of any length without allocating on the audio thread.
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
        // Remembers whether this system started SDL's audio, so that MixerClose and the failure
        // path below do not shut down a subsystem that somebody else had running.
        if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) return kMixerErrOutput;
            system->startedAudio = true;
        }
        SDL_AudioSpec want;
        std::memset(&want, 0, sizeof want);
        want.freq = kMixerRate;
        // Two channels of 16 bits make 4 bytes per frame, which DeviceCallback relies on when it
        // turns its byte length into frames.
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
    // SDL opens the device paused, so the callback starts only with the unpause below, when the
    // channels, the limiter and this flag are all set.
    system->ready = true;
    if (output) SDL_PauseAudio(0);
    return kMixerOk;
}

void MixerClose(MixerSystem* system) {
    if (system == nullptr) return;
    if (system->device) {
        // Closing comes before the delete because the callback holds a raw pointer to the system;
        // once SDL_CloseAudio returns it no longer runs.
        SDL_CloseAudio();
        gDeviceOwner = nullptr;
    }
    if (system->startedAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    delete system;
}

// Opens the file but decodes no sound yet: the buffer is first filled by RefillStream when a
// channel plays the stream. Until AddSound takes over, local owners hold the sound and its
// decoder, so each early return frees them.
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
        // The extra frame holds the silence that RefillStream writes after the last decoded frame
        // when the file ends, even if the buffer is full by then.
        dec->buffer.resize(static_cast<size_t>(kStreamFrames + 1) * chans);
        made->decoder = std::move(dec);
        *sound = AddSound(system, std::move(made), rate, chans, frames, mode);
    } catch (const std::bad_alloc&) {
        return kMixerErrMemory;
    }
    return kMixerOk;
}

namespace {


// Gives a made sample its decoded frames and the guard frame.
MixerSound* AddSample(MixerSystem* system, std::unique_ptr<MixerSound> made, int rate, int chans,
                      std::vector<float> data, unsigned mode) {
    // Counted before the move empties data and before the guard frame is added, so the guard is
    // never part of the length: 10 stereo floats are 5 frames, though 12 floats are stored
    // afterwards.
    const int64_t count = static_cast<int64_t>(data.size()) / chans;
    made->data = std::move(data);
    AddGuardFrame(made->data, chans, (mode & kMixerLoop) != 0);
    return AddSound(system, std::move(made), rate, chans, count, mode);
}

// Takes the frames of a sample decoded ahead once they are there; true when
// the sample can play.
bool TakeDecoded(MixerSound& sound) {
    DecodedAhead* ahead = sound.pending;
    if (ahead == nullptr) return true;
    // The acquire pairs with the release store in MixerDecodeAhead: whoever sees kDecoded also
    // sees the finished rate, chans and data. A file still waiting returns false below too, but
    // pending stays set, so a later call can succeed.
    int state = ahead->state.load(std::memory_order_acquire);
    // Failed (or taken by another sample made for the same file): silent for good.
    if (state != DecodedAhead::kDecoded) return false;
    sound.pending = nullptr;
    // Taken also differs from kWaiting, so MixerDecodeAhead will not decode this path again.
    // Relaxed is enough, as no data is published along with this state.
    ahead->state.store(DecodedAhead::kTaken, std::memory_order_relaxed);
    const int chans = ahead->chans;
    sound.data = std::move(ahead->data);
    sound.frames = static_cast<int64_t>(sound.data.size()) / chans;
    try {
        AddGuardFrame(sound.data, chans, sound.loop);
    } catch (const std::bad_alloc&) {
        sound.frames = 0;
        return false;
    }
    sound.rate = ahead->rate;
    sound.chans = chans;
    sound.step = StepFor(sound.rate);
    return true;
}

}  // namespace

// Decodes the whole file on the calling thread before it returns. *sound is written only once
// everything has succeeded.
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
    // The sound starts with placeholders: rate 0, one channel, no frames and so a step of 0. They
    // are never mixed, because MixerPlay turns the sound away until TakeDecoded has put the real
    // values in.
    try {
        auto made = std::make_unique<MixerSound>();
        made->pending = ahead;
        *sound = AddSound(system, std::move(made), 0, 1, 0, mode);
    } catch (const std::bad_alloc&) {
        return kMixerErrMemory;
    }
    return kMixerOk;
}

// More than a query: the first call after decoding moves the frames into the sound.
bool MixerSoundReady(MixerSound* sound) { return sound != nullptr && TakeDecoded(*sound); }

namespace {

MixerChannel* PickFreeChannel(MixerSystem& system) {
    // Prefer a channel no handle names yet, so a later reuse through an old
    // handle does not cut a sound started here.
    MixerChannel* idle = nullptr;
    // With channel 0 idle but used before, 1 playing and 2 never used, this picks 2; once all have
    // been used it picks the lowest idle one. The caller holds the device lock, since the audio
    // thread clears playing when a sound ends.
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
    // Taken only now, so that moving in decoded frames does not hold up the callback. No channel
    // can be playing a sound that was still pending, so the audio thread was not reading it.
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

    // Every refusal lies above this point, so a failed call cuts nothing. Stopping the target also
    // releases a stream it owned: replaying a stream on its own channel finds no previous owner
    // below.
    StopChannel(*target);
    if (sound->decoder) {
        // A stream has one read position: it moves to the new channel.
        MixerChannel* previous = sound->decoder->owner;
        if (previous != nullptr) StopChannel(*previous);
        sound->decoder->owner = target;
        // Only a request: the seek happens in RefillStream at the next mix. Until then MixChannel
        // treats the buffer as having no usable frames, so leftovers of the earlier play are not
        // heard.
        sound->decoder->rewind = true;
    }
    target->sound = sound;
    target->pos = 0;
    target->volume = 1.0f;
    target->playing = true;
    target->handedOut = true;
    // Goes up with each successful play, so a changed count tells a caller that the channel was
    // started again since it last looked.
    ++target->starts;
    if (channel != nullptr) *channel = target;
    return kMixerOk;
}

int MixerSetVolume(MixerChannel* channel, float volume) {
    if (channel == nullptr) return kMixerErrInvalidParam;
    DeviceLock lock(channel->system);
    channel->volume = MixerClampVolume(volume);
    return kMixerOk;
}

void MixerRender(MixerSystem* system, int16_t* out, int frames) {
    if (out == nullptr || frames <= 0) return;
    if (system == nullptr || !system->ready) {
        // An unready system still yields defined output: two 16-bit zeros per frame.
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
    // StopChannel leaves the sound in place, so this names the last sound started here even after
    // it has ended; MixerChannelPlaying tells whether it is still heard.
    return channel->sound;
}

void MixerSetMasterVolume(MixerSystem* system, float volume) {
    if (system == nullptr) return;
    DeviceLock lock(system);
    system->masterVolume = MixerClampVolume(volume);
}

float MixerChannelVolume(const MixerChannel* channel) {
    if (channel == nullptr) return 0.0f;
    DeviceLock lock(channel->system);
    return channel->volume;
}

// Needs no lock: the number is set in MixerInit, before the device opens, and is not changed by
// playing.
int MixerChannelNumber(const MixerChannel* channel) { return channel == nullptr ? -1 : channel->number; }

int MixerChannelStarts(const MixerChannel* channel) {
    if (channel == nullptr) return 0;
    DeviceLock lock(channel->system);
    return channel->starts;
}

// Tests playing as well as the sound, because a stopped channel still names its last one.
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
// For a stream this is the length its file claims, for a sample the frames actually decoded, and 0
// while a sample is still waiting for them.
int64_t MixerSoundFrames(const MixerSound* sound) { return sound == nullptr ? 0 : sound->frames; }

// The audio thread: mixing every playing channel, refilling streams and the
// device callback. The game thread enters here only under a DeviceLock.
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "audio/limiter.h"
#include "audio/mixer_types.h"

void StopChannel(MixerChannel& channel) {
    channel.playing = false;
    MixerSound* sound = channel.sound;
    if (sound != nullptr && sound->decoder && sound->decoder->owner == &channel) sound->decoder->owner = nullptr;
}

namespace {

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

}  // namespace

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

// The web build's Ogg Vorbis decoder: stb_vorbis, reading the file as it decodes.
#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>

#include <cstdio>
#include <new>

#include "audio/mixer.h"
#include "audio/ogg_decoder.h"

namespace {

class cStbVorbisDecoder : public cOggDecoder {
public:
    stb_vorbis* v = nullptr;

    ~cStbVorbisDecoder() override { stb_vorbis_close(v); }

    long Read(float* out, int maxFrames) override {
        int got = stb_vorbis_get_samples_float_interleaved(v, channels, out, maxFrames * channels);
        if (got > 0) return got;
        int error = stb_vorbis_get_error(v);
        return error == VORBIS__no_error || error == VORBIS_seek_failed ? kOggEnd : kOggError;
    }

    bool Rewind() override { return stb_vorbis_seek_start(v) != 0; }
};

}  // namespace

cOggDecoder* OpenStbVorbis(const char* path, int& result) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        result = kMixerErrFileNotFound;
        return nullptr;
    }
    int error = 0;
    // stb_vorbis owns the file from here on and closes it, also on failure.
    stb_vorbis* v = stb_vorbis_open_file(file, 1, &error, nullptr);
    if (v == nullptr) {
        result = kMixerErrFormat;
        return nullptr;
    }
    cStbVorbisDecoder* dec = new (std::nothrow) cStbVorbisDecoder;
    if (dec == nullptr) {
        stb_vorbis_close(v);
        result = kMixerErrMemory;
        return nullptr;
    }
    dec->v = v;
    stb_vorbis_info info = stb_vorbis_get_info(v);
    dec->rate = static_cast<int>(info.sample_rate);
    dec->channels = info.channels;
    dec->frames = stb_vorbis_stream_length_in_samples(v);
    result = kMixerOk;
    return dec;
}

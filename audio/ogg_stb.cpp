// The web build's Ogg Vorbis decoder: stb_vorbis, reading the file as it decodes.
#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>

#include <cstdio>
#include <memory>
#include <new>

#include "audio/mixer.h"
#include "audio/ogg_decoder.h"
#include "io/file_in.h"
#include "audio/ogg_headers.h"

namespace {

// stb_vorbis works inside one block of memory we give it, so that a hostile
// file cannot make it free what it did not allocate (it does so on some error
// paths when it uses malloc); a file that needs more is refused like a broken one.
constexpr int kArenaBytes = 512 * 1024;

class cStbVorbisDecoder : public cOggDecoder {
public:
    stb_vorbis* v = nullptr;
    std::unique_ptr<char[]> arena;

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
    FileInResult why = FileInResult::kMissing;
    FILE* file = OpenFileIn(path, kSoundFileLimit, &why);
    if (file == nullptr) {
        result = why == FileInResult::kMissing ? kMixerErrFileNotFound : kMixerErrFormat;
        return nullptr;
    }
    // Lengths stb_vorbis would allocate by unchecked are checked first.
    if (!VorbisCommentsFit(file)) {
        std::fclose(file);
        result = kMixerErrFormat;
        return nullptr;
    }
    std::unique_ptr<cStbVorbisDecoder> dec(new (std::nothrow) cStbVorbisDecoder);
    if (dec) dec->arena.reset(new (std::nothrow) char[kArenaBytes]);
    if (!dec || !dec->arena) {
        std::fclose(file);
        result = kMixerErrMemory;
        return nullptr;
    }
    stb_vorbis_alloc alloc{dec->arena.get(), kArenaBytes};
    int error = 0;
    // stb_vorbis owns the file from here on and closes it, also on failure.
    stb_vorbis* v = stb_vorbis_open_file(file, 1, &error, &alloc);
    if (v == nullptr) {
        result = kMixerErrFormat;
        return nullptr;
    }
    dec->v = v;
    stb_vorbis_info info = stb_vorbis_get_info(v);
    dec->rate = static_cast<int>(info.sample_rate);
    dec->channels = info.channels;
    dec->frames = stb_vorbis_stream_length_in_samples(v);
    result = kMixerOk;
    return dec.release();
}

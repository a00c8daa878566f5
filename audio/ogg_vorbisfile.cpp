// The desktop's Ogg Vorbis decoder: libvorbisfile.
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <new>

#include "audio/mixer.h"
#include "audio/ogg_decoder.h"
#include "io/file_in.h"

namespace {

// Read, Rewind and the destructor all work on vf, so an object counts as usable only once
// OpenVorbisFile has opened it and filled in frames, rate and channels.
class cVorbisFileDecoder : public cOggDecoder {
public:
    // Opened in place: the decoder's state points into itself, so it must not be copied.
    OggVorbis_File vf;
    // Set only after ov_open succeeds. Until then vf is uninitialised, and the destructor must not
    // hand it to ov_clear.
    bool open = false;

    ~cVorbisFileDecoder() override {
        if (open) ov_clear(&vf);  // closes the file too
    }

    long Read(float* out, int maxFrames) override {
        float** pcm = nullptr;
        int link = 0;
        long got = ov_read_float(&vf, &pcm, maxFrames, &link);
        // OV_HOLE is negative too, so it has to be told apart before the general error test.
        if (got == OV_HOLE) return kOggHole;
        if (got < 0) return kOggError;
        if (got == 0) return kOggEnd;
        const vorbis_info* info = ov_info(&vf, link);
        // A chained file may change its channel count from one link to the next. The copy below
        // would then index pcm by the wrong count, so the block is given up instead.
        if (info == nullptr || info->channels != channels) return kOggLayoutChanged;
        for (long i = 0; i < got; ++i)
            for (int c = 0; c < channels; ++c) *out++ = pcm[c][i];
        return got;
    }

    bool Rewind() override { return ov_pcm_seek(&vf, 0) == 0; }
};

}  // namespace

cOggDecoder* OpenVorbisFile(const char* path, int& result) {
    FileInResult why = FileInResult::kMissing;
    FILE* file = OpenFileIn(path, kSoundFileLimit, &why);
    if (file == nullptr) {
        result = why == FileInResult::kMissing ? kMixerErrFileNotFound : kMixerErrFormat;
        return nullptr;
    }
    cVorbisFileDecoder* dec = new (std::nothrow) cVorbisFileDecoder;
    if (dec == nullptr) {
        std::fclose(file);
        result = kMixerErrMemory;
        return nullptr;
    }
    if (ov_open(file, &dec->vf, nullptr, 0) != 0) {
        // After a failed ov_open the file still belongs to the caller, and open is still false, so
        // the delete does not close it a second time.
        std::fclose(file);
        delete dec;
        result = kMixerErrFormat;
        return nullptr;
    }
    dec->open = true;
    const vorbis_info* info = ov_info(&dec->vf, -1);
    dec->frames = ov_pcm_total(&dec->vf, -1);
    dec->rate = info != nullptr ? static_cast<int>(info->rate) : 0;
    dec->channels = info != nullptr ? info->channels : 0;
    result = kMixerOk;
    return dec;
}

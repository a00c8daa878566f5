// Ogg Vorbis decoding for the mixer: open, read frames, go back to the start.
// Desktop: libvorbisfile (audio/ogg_vorbisfile.cpp). Web: stb_vorbis
// (audio/ogg_stb.cpp). Both read the file while they decode.
#pragma once

#include <cstdint>

// What Read returns when it has no frames.
enum OggReadResult {
    kOggEnd = 0,            // end of the file
    kOggHole = -1,          // a gap in the data; reading may go on
    kOggError = -2,         // data that cannot be decoded
    kOggLayoutChanged = -3  // a chained part with another channel count
};

class cOggDecoder {
public:
    virtual ~cOggDecoder() = default;
    int rate = 0;
    int channels = 0;
    int64_t frames = 0;  // length of the whole file in frames
    // Decodes up to maxFrames frames, interleaved, into out; the number of
    // frames, or one of OggReadResult.
    virtual long Read(float* out, int maxFrames) = 0;
    // Back to the first frame; false if that failed.
    virtual bool Rewind() = 0;
};

// Results are mixer result codes (audio/mixer.h). On failure null is returned.
cOggDecoder* OpenVorbisFile(const char* path, int& result);
cOggDecoder* OpenStbVorbis(const char* path, int& result);

// The build's side of the platform seam (core/platform.h) defines these.
// Opens an Ogg Vorbis file with the build's decoder; null on failure, with
// result set to a mixer result code.
cOggDecoder* PlatformOpenOgg(const char* path, int& result);
// Frames in one buffer of the audio device.
int PlatformAudioDeviceFrames();

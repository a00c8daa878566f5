// Feeds arbitrary bytes, as an Ogg file, to the mixer's sample and stream
// creation with the modes the game uses, then renders a second of audio with
// both playing, in device-sized blocks.
#include <cstddef>
#include <cstdint>
#include <string>

#include "audio/mixer.h"
#include "tests/support/files.h"
#include "core/platform.h"
#include "audio/ogg_decoder.h"

// The desktop's side of the seam the mixer reads; the rest of the platform
// (windows, images) is not linked into this fuzzer.
cOggDecoder* PlatformOpenOgg(const char* path, int& result) { return OpenVorbisFile(path, result); }
int PlatformAudioDeviceFrames() { return kMixerDeviceFrames; }

namespace {

std::string gPath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gPath = TempDir() + "/sound.ogg";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteFile(gPath, std::string(reinterpret_cast<const char*>(data), size));

    MixerSystem* system = nullptr;
    if (MixerCreate(&system) != kMixerOk) return 0;
    if (MixerInit(system, 8, kMixerInitNoOutput) == kMixerOk) {
        MixerSound* sample = nullptr;
        MixerSound* stream = nullptr;
        MixerCreateSample(system, gPath.c_str(), kMixerSoftware | kMixerExactLength, &sample);
        MixerCreateStream(system, gPath.c_str(), kMixerLoop | kMixerSoftware | kMixerExactLength, &stream);
        MixerChannel* sampleChannel = nullptr;
        MixerChannel* streamChannel = nullptr;
        MixerPlay(system, kMixerChannelFree, sample, &sampleChannel);
        MixerPlay(system, kMixerChannelFree, stream, &streamChannel);
        static std::int16_t out[2 * kMixerDeviceFrames];
        for (int done = 0; done < kMixerRate; done += kMixerDeviceFrames) MixerRender(system, out, kMixerDeviceFrames);
    }
    MixerClose(system);
    return 0;
}

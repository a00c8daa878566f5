// Feeds arbitrary bytes to the web build's decoders: as an image file to
// stb_image (with the mip chain the texture loader asks for) and as a sound
// file to stb_vorbis, decoded to the end and once more after a rewind.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/ogg_decoder.h"
#include "render/image_decoder.h"
#include "tests/support/files.h"

namespace {

// There is no GL context here, so GL would give no texture side at all (and
// every image would be refused). Large enough for odd and non-square sizes,
// small enough that an image decodes in milliseconds and far under the
// fuzzer's malloc limit (16-bit RGBA: 32 MB).
constexpr int kMaxSide = 2048;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterDir(TempDir());
    SetMaxTextureSide(kMaxSide);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    WriteFile("fuzz.png", bytes);
    WriteFile("fuzz.ogg", bytes);

    cImageDecoder& images = StbImages();
    images.Load("fuzz.png");
    for (int w = images.Width() >> 1, h = images.Height() >> 1; w > 0 || h > 0; w >>= 1, h >>= 1)
        images.Scale(w > 0 ? w : 1, h > 0 ? h : 1);
    images.Release();

    int result = 0;
    std::unique_ptr<cOggDecoder> ogg(OpenStbVorbis("fuzz.ogg", result));
    if (ogg && ogg->channels >= 1 && ogg->channels <= 2) {
        std::vector<float> block(4096 * 2);
        for (int pass = 0; pass < 2; ++pass) {
            for (int reads = 0; reads < 1000 && ogg->Read(block.data(), 4096) > 0; ++reads) {
            }
            if (!ogg->Rewind()) break;
        }
    }
    return 0;
}

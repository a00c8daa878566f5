// Feeds arbitrary bytes to the texture load as a PNG and as a DDS file: the
// checks, DevIL, the 8-bit conversion and the mip chain, as the texture cache
// runs them, without a GL context. Each level handed out is read whole, so a
// level smaller than it says it is shows up under AddressSanitizer.
#include <IL/il.h>

#include <cstddef>
#include <cstdint>

#include "render/image_load.h"

namespace {

// Smaller than a real GL limit so that large claimed sizes stay quick to
// reject or load; the checks take the limit as it comes.
constexpr int kMaxSide = 512;

volatile std::uint32_t gSink;

void ReadLevel(const ImageLevel& level) {
    if (level.width < 1 || level.height < 1 || (level.bytesPerPixel != 3 && level.bytesPerPixel != 4) ||
        level.pixels == nullptr)
        __builtin_trap();
    const auto* bytes = static_cast<const std::uint8_t*>(level.pixels);
    std::size_t size = static_cast<std::size_t>(level.width) * level.height * level.bytesPerPixel;
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < size; ++i) sum += bytes[i];
    gSink = sum;
}

void Run(ImageFormat format, MipChain chain, const std::uint8_t* data, std::size_t size) {
    // The checks alone at a desktop GPU's side, where the bound on the decoded
    // size decides; decoding there would be too slow to fuzz.
    CheckImage(format, data, size, 32768);
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    DecodeImage(format, data, size, kMaxSide);
    BuildMipChain(DevilImages(), chain, ReadLevel);
    ilDeleteImages(1, &image);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InitImageLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The last byte picks the chain of a plain texture or of a cube map face.
    MipChain chain = size > 0 && (data[size - 1] & 1) ? MipChain::kWhileSmallerSideLasts : MipChain::kToOneByOne;
    Run(ImageFormat::kPng, chain, data, size);
    Run(ImageFormat::kDds, chain, data, size);
    return 0;
}

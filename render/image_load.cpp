#include "render/image_load.h"

#include <IL/il.h>
#include <IL/ilu.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

namespace {

bool HasAlpha(ILint format) {
    switch (format) {
        case IL_RGBA:
        case IL_BGRA:
        case IL_LUMINANCE_ALPHA:
        case IL_ALPHA:
            return true;
        case IL_COLOUR_INDEX: {
            ILint palette = ilGetInteger(IL_PALETTE_TYPE);
            return palette == IL_PAL_RGBA32 || palette == IL_PAL_BGRA32;
        }
        default:
            return false;
    }
}

// Brings the bound image to 8 bits per channel, RGB or RGBA.
bool ConvertTo8Bit() {
    ILint format = ilGetInteger(IL_IMAGE_FORMAT);
    ILenum wanted = HasAlpha(format) ? IL_RGBA : IL_RGB;
    if (format != static_cast<ILint>(wanted) || ilGetInteger(IL_IMAGE_TYPE) != IL_UNSIGNED_BYTE) {
        return ilConvertImage(wanted, IL_UNSIGNED_BYTE) == IL_TRUE;
    }
    return true;
}

// What a fresh DevIL image holds: one blank grey pixel, converted like any image.
void MakeBlank() {
    ILubyte blank = 0;
    ilTexImage(1, 1, 1, 1, IL_LUMINANCE, IL_UNSIGNED_BYTE, &blank);
    ConvertTo8Bit();
}

// The bound image holds exactly the checked size as 8-bit RGB or RGBA pixels.
bool LoadedAsClaimed(const ImageClaim& claim) {
    ILint width = ilGetInteger(IL_IMAGE_WIDTH);
    ILint height = ilGetInteger(IL_IMAGE_HEIGHT);
    ILint format = ilGetInteger(IL_IMAGE_FORMAT);
    ILint bytes = ilGetInteger(IL_IMAGE_BPP);
    if (width != claim.width || height != claim.height || ilGetInteger(IL_IMAGE_DEPTH) != 1) return false;
    if (ilGetInteger(IL_IMAGE_TYPE) != IL_UNSIGNED_BYTE) return false;
    if (!((format == IL_RGB && bytes == 3) || (format == IL_RGBA && bytes == 4))) return false;
    std::int64_t expected = std::int64_t(width) * height * bytes;
    return ilGetData() != nullptr && ilGetInteger(IL_IMAGE_SIZE_OF_DATA) == expected;
}

}  // namespace

void InitImageLibrary() {
    static bool ready = false;
    if (ready) return;
    ilInit();
    iluInit();
    ready = true;
}

bool DecodeImage(ImageFormat format, const std::uint8_t* data, std::size_t size, int maxSide) {
    ImageClaim claim = CheckImage(format, data, size, maxSide);
    bool loaded = false;
    if (claim.ok) {
        if (format == ImageFormat::kPng) {
            loaded = size <= std::numeric_limits<ILuint>::max() &&
                     ilLoadL(IL_PNG, data, static_cast<ILuint>(size)) == IL_TRUE;
        } else {
            std::vector<std::uint8_t> top = DdsTopLevel(data, claim);
            loaded = top.size() <= std::numeric_limits<ILuint>::max() &&
                     ilLoadL(IL_DDS, top.data(), static_cast<ILuint>(top.size())) == IL_TRUE;
        }
        loaded = loaded && ConvertTo8Bit() && LoadedAsClaimed(claim);
    }
    // A failed load can leave the size from the header with too little data behind it.
    if (!loaded) MakeBlank();
    return loaded;
}

void DecodeNothing() { MakeBlank(); }

// The mip chain and the checked read of an image file, whichever decoder the
// build has.
#include <GL/gl.h>

#include <algorithm>

#include "io/file_in.h"
#include "render/image_check.h"
#include "render/image_decoder.h"
#include "render/file_lookup.h"

// Each Scale replaces the decoder's current image, so a level is made from the one before it and
// has to be uploaded before the next Scale. Afterwards the decoder holds the smallest level.
void BuildMipChain(cImageDecoder& images, MipChain chain, const std::function<void(const ImageLevel&)>& upload) {
    auto uploadCurrent = [&](int level) {
        ImageLevel out;
        out.level = level;
        out.width = images.Width();
        out.height = images.Height();
        out.components = images.InternalFormat();
        out.bytesPerPixel = images.BytesPerPixel();
        out.format = images.Format();
        out.pixels = images.Data();
        upload(out);
    };
    // Kept from before the first Scale, which changes what Width and Height return; later sizes
    // are shifted down from these.
    const int w = images.Width();
    const int h = images.Height();
    switch (chain) {
        case MipChain::kTopOnly:
            uploadCurrent(0);
            break;
        case MipChain::kToOneByOne: {
            // A side that reaches 1 stays there, a side of 1 from the start too.
            int level = 0;
            // The longer side sets the count: 8x2 uploads 8x2, 4x1, 2x1 and 1x1. Without the max,
            // the shorter side would become 0.
            for (int count = std::max(w, h); count != 0; count >>= 1, ++level) {
                if (level > 0) images.Scale(std::max(1, w >> level), std::max(1, h >> level));
                uploadCurrent(level);
            }
            break;
        }
        case MipChain::kWhileSmallerSideLasts: {
            int level = 0;
            // Ends before the shorter side would reach 0: 8x2 uploads just 8x2 and 4x1.
            for (int count = std::min(w, h); count != 0; count >>= 1, ++level) {
                if (level > 0) images.Scale(w >> level, h >> level);
                uploadCurrent(level);
            }
            break;
        }
    }
}

// isPng follows from the extension alone and is set even when false is returned; claim is filled
// only once the bytes have been read.
bool ReadCheckedImageFile(const std::string& path, int maxSide, std::string& bytes, ImageClaim& claim,
                          bool& isPng) {
    std::string extension = GetExtension(path);
    isPng = extension == "PNG";
    if ((!isPng && extension != "DDS") || !ReadImageFile(path, maxSide, bytes)) return false;
    claim = CheckImage(isPng ? ImageFormat::kPng : ImageFormat::kDds,
                       reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), maxSide);
    return claim.ok;
}

bool ReadImageFile(const std::string& path, int maxSide, std::string& bytes) {
    return ReadFileWithin(path, ImageFileLimit(maxSide), bytes);
}

namespace {
int gMaxTextureSide = 0;  // not asked yet
}  // namespace

int MaxTextureSide() {
    if (gMaxTextureSide == 0) {
        GLint got = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &got);
        // Kept above 0, since 0 would make the next call ask GL again.
        gMaxTextureSide = got > 0 ? got : 1;
    }
    return gMaxTextureSide;
}

// Called before the first MaxTextureSide, this spares the GL query.
void SetMaxTextureSide(int side) { gMaxTextureSide = side > 0 ? side : 1; }

#include "render/texture_load.h"

#include <GL/glew.h>

#include <sstream>

#include "io/debug_log.h"
#include "io/file_in.h"
#include "render/draw.h"
#include "render/file_lookup.h"
#include "render/image_check.h"
#include "render/image_decoder.h"
#include "render/texture.h"

// The lines printed here are the game's own, word for word: tests, and the
// record of how the game always behaved, read them as they are.

namespace {

// The largest side an unseen image may claim: what decoding ahead takes.
constexpr int kNamedImageSide = 16384;

bool IsPowerOfTwo(int n) {
    return (n & (n - 1)) == 0;
}

// Every image file goes through here, whichever decoder the build has.
bool LoadImageFile(cImageDecoder& images, const std::string& path) {
    return images.Load(FindFileIgnoringCase(path));
}

// Uploads the decoder's current image and, as asked, its mip levels.
void UploadLevels(cImageDecoder& images, cTexture& texture, int target, MipChain chain, bool cubeFace) {
    BuildMipChain(images, chain, [&](const ImageLevel& l) {
        if (cubeFace) {
            texture.UploadCubeFace(target, l.level, l.components, l.width, l.height, 0, 0, l.format,
                                   GL_UNSIGNED_BYTE, l.pixels);
        } else {
            texture.Upload(target, l.level, l.components, l.width, l.height, 0, 0, l.format, GL_UNSIGNED_BYTE,
                           l.pixels);
        }
    });
}

bool IsPowerOfTwoImage(cImageDecoder& images) {
    return IsPowerOfTwo(images.Width()) && IsPowerOfTwo(images.Height());
}

void SetFilters(cTexture& texture, bool mipmaps) {
    texture.SetParameter(GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    texture.SetParameter(GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
}

void Load2D(cImageDecoder& images, cTexture& texture, const std::string& name, const std::string& path,
            int target, bool mipmaps) {
    glGenTextures(1, &texture.id);
    glBindTexture(target, texture.id);

    if (!LoadImageFile(images, path)) {
        gDebugLog.Print("OH SHIT. the devil fails:") << name << std::endl;
    }

    if (mipmaps && !IsPowerOfTwoImage(images)) {
        gDebugLog.Print("warning texture:")
            << name << " not power of two. mipmap gen will maybe be mongis" << std::endl;
    }
    UploadLevels(images, texture, target, mipmaps ? MipChain::kToOneByOne : MipChain::kTopOnly, false);
    SetFilters(texture, mipmaps);
    images.Release();
}

// The text after the first colon of the next line.
std::string ReadCubeValue(std::istream& in) {
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string::size_type colon = line.find(':');
    return colon == std::string::npos ? std::string() : line.substr(colon + 1);
}

// A text file naming the mode and the six face images. One that cannot be
// read names nothing, like a missing one.
void LoadCube(cImageDecoder& images, cTexture& texture, const std::string& name) {
    std::string text;
    ReadFileWithin(FindFileIgnoringCase(name), kTextFileLimit, text);
    std::istringstream description(text);
    bool mipmaps = ReadCubeValue(description) == "mipmap";

    glGenTextures(1, &texture.id);
    glBindTexture(GL_TEXTURE_CUBE_MAP, texture.id);

    for (int face = 0; face < 6; ++face) {
        std::string faceName = ReadCubeValue(description);
        if (!LoadImageFile(images, "data\\" + faceName)) {
            gDebugLog.Print("OH SHIT. the devil fails") << std::endl;
        }
        if (mipmaps && !IsPowerOfTwoImage(images)) {
            gDebugLog.Print("warning texture not power of two. mipmap gen will be mongis") << std::endl;
        }
        UploadLevels(images, texture, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face,
                     mipmaps ? MipChain::kWhileSmallerSideLasts : MipChain::kTopOnly, true);
        SetFilters(texture, mipmaps);
        images.Release();
    }
}

}  // namespace

void NameTexture(const std::string& name) {
    const std::string path = "data\\" + name;
    std::string bytes;
    ImageClaim claim;
    bool isPng = false;
    const std::string extension = GetExtension(path);
    if (extension != "PNG" && extension != "DDS") return;
    if (!ReadCheckedImageFile(FindFileIgnoringCase(path), kNamedImageSide, bytes, claim, isPng)) {
        gDebugLog.Print("OH SHIT. the devil fails:") << name << std::endl;
        return;
    }
    if (!IsPowerOfTwo(claim.width) || !IsPowerOfTwo(claim.height)) {
        gDebugLog.Print("warning texture:")
            << name << " not power of two. mipmap gen will maybe be mongis" << std::endl;
    }
}

void LoadTextureWith(cImageDecoder& images, cTexture& texture, const std::string& name, int target,
                     bool mipmaps) {
    std::string path = "data\\" + name;
    // Loading binds other textures: draw what is pending with the one it was meant for.
    FlushQuads();
    std::string extension = GetExtension(path);
    if (extension == "PNG" || extension == "DDS") {
        Load2D(images, texture, name, path, target, mipmaps);
    } else if (extension == "CUB") {
        LoadCube(images, texture, name);
    }
    ForgetQuadState();
}

#include "render/small_image.h"

#include <IL/il.h>
#include <IL/ilu.h>

#include <algorithm>
#include <fstream>

#include "render/texture.h"

namespace {

// Width and height from a PNG's header: the signature, then the IHDR chunk.
bool ReadPngSize(const std::string& path, long& width, long& height) {
    static const unsigned char kHead[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                            0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    unsigned char head[24];
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    if (!std::equal(kHead, kHead + 16, head)) return false;
    auto big = [&](int at) {
        return (long(head[at]) << 24) | (long(head[at + 1]) << 16) | (long(head[at + 2]) << 8) |
               long(head[at + 3]);
    };
    width = big(16);
    height = big(20);
    return true;
}

}  // namespace

bool ReadSmallPng(const std::string& name, int maxSide, sRgbaImage& image) {
    std::string path = FindFileIgnoringCase(name);
    long width = 0, height = 0;
    if (!ReadPngSize(path, width, height)) return false;
    if (width < 1 || height < 1 || width > maxSide || height > maxSide) return false;

    // DevIL takes a second initialisation (the texture cache's) without harm.
    ilInit();
    iluInit();
    ILuint id = 0;
    ilGenImages(1, &id);
    ilBindImage(id);
    bool ok = ilLoad(IL_PNG, path.c_str()) == IL_TRUE && ilGetInteger(IL_IMAGE_WIDTH) == width &&
              ilGetInteger(IL_IMAGE_HEIGHT) == height &&
              ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE) == IL_TRUE;
    if (ok && ilGetInteger(IL_IMAGE_ORIGIN) == IL_ORIGIN_LOWER_LEFT) ok = iluFlipImage() == IL_TRUE;
    if (ok) {
        image.width = static_cast<int>(width);
        image.height = static_cast<int>(height);
        const unsigned char* data = ilGetData();
        image.pixels.assign(data, data + static_cast<size_t>(width) * height * 4);
    }
    ilBindImage(0);
    ilDeleteImages(1, &id);
    return ok;
}

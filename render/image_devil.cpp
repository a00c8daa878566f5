// The desktop's image decoder: DevIL with ILU.
#include <IL/il.h>
#include <IL/ilu.h>
#include <IL/ilut.h>

#include "render/image_decoder.h"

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

class cDevilDecoder : public cImageDecoder {
public:
    bool Load(const std::string& path) override {
        if (!ready_) {
            // The OpenGL renderer also sets GL_UNPACK_ALIGNMENT to 1, which the
            // tightly packed RGB rows need.
            ilInit();
            iluInit();
            ilutRenderer(ILUT_OPENGL);
            ready_ = true;
        }
        ilGenImages(1, &image_);
        ilBindImage(image_);
        bool loaded = ilLoadImage(path.c_str()) == IL_TRUE;
        // 8 bits per channel, RGB or RGBA, whatever the file held (16-bit,
        // paletted, grey); also after a failed load, on what DevIL then holds.
        ILint format = ilGetInteger(IL_IMAGE_FORMAT);
        ILenum wanted = HasAlpha(format) ? IL_RGBA : IL_RGB;
        if (format != static_cast<ILint>(wanted) || ilGetInteger(IL_IMAGE_TYPE) != IL_UNSIGNED_BYTE) {
            ilConvertImage(wanted, IL_UNSIGNED_BYTE);
        }
        return loaded;
    }
    int Width() override { return ilGetInteger(IL_IMAGE_WIDTH); }
    int Height() override { return ilGetInteger(IL_IMAGE_HEIGHT); }
    int BytesPerPixel() override { return ilGetInteger(IL_IMAGE_BPP); }
    int InternalFormat() override { return ilGetInteger(IL_IMAGE_BPP); }
    int Format() override { return ilGetInteger(IL_IMAGE_FORMAT); }
    const void* Data() override { return ilGetData(); }
    void Scale(int width, int height) override { iluScale(width, height, 1); }
    void Release() override { ilDeleteImages(1, &image_); }

private:
    bool ready_ = false;
    ILuint image_ = 0;
};

}  // namespace

cImageDecoder& DevilImages() {
    static cDevilDecoder decoder;
    return decoder;
}

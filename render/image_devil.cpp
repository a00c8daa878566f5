// The desktop's image decoder: DevIL with ILU.
#include <IL/il.h>
#include <IL/ilu.h>
#include <IL/ilut.h>

#include "render/image_decoder.h"
#include "render/image_load.h"
#include "render/texture.h"

namespace {

class cDevilDecoder : public cImageDecoder {
public:
    bool Load(const std::string& path) override {
        if (!ready_) {
            // The OpenGL renderer also sets GL_UNPACK_ALIGNMENT to 1, which the
            // tightly packed RGB rows need.
            InitImageLibrary();
            ilutRenderer(ILUT_OPENGL);
            ready_ = true;
        }
        ilGenImages(1, &image_);
        ilBindImage(image_);
        // Checked before DevIL sees the bytes and again after; a file that fails
        // leaves what a missing one leaves.
        std::string extension = GetExtension(path);
        std::string bytes;
        if ((extension != "PNG" && extension != "DDS") || !ReadImageFile(path, MaxTextureSide(), bytes)) {
            DecodeNothing();
            return false;
        }
        return DecodeImage(extension == "PNG" ? ImageFormat::kPng : ImageFormat::kDds,
                           reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), MaxTextureSide());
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

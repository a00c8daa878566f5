// The web build's image decoder: stb_image, and stb_image_resize for mip levels.
#include <GL/gl.h>

#include <cstring>
#include <vector>

#include "render/image_check.h"
#include "render/image_decoder.h"
#include "render/stb.h"

namespace {

class cStbDecoder : public cImageDecoder {
public:
    bool Load(const std::string& path) override {
        // Rows of RGB levels are tightly packed (DevIL's renderer sets this on the desktop).
        if (!ready_) glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        ready_ = true;
        // The same checks as the desktop's before stb_image sees the bytes; a DDS
        // file, which stb_image does not read, fails as a missing one would.
        std::string bytes;
        ImageClaim claim;
        bool isPng = false;
        if (ReadCheckedImageFile(path, MaxTextureSide(), bytes, claim, isPng) && isPng) {
            const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
            int w = 0, h = 0, n = 0;
            if (stbi_info_from_memory(data, static_cast<int>(bytes.size()), &w, &h, &n) != 0) {
                // Grey becomes RGB and grey with alpha RGBA, as on the desktop.
                int wanted = n == 2 || n == 4 ? 4 : 3;
                unsigned char* pixels = stbi_load_from_memory(data, static_cast<int>(bytes.size()), &w, &h, &n, wanted);
                if (pixels != nullptr && w == claim.width && h == claim.height) {
                    Set(w, h, wanted, pixels);
                    stbi_image_free(pixels);
                    return true;
                }
                stbi_image_free(pixels);
            }
        }
        // What a failed load leaves: one black pixel.
        const unsigned char black[3] = {0, 0, 0};
        Set(1, 1, 3, black);
        return false;
    }
    int Width() override { return width_; }
    int Height() override { return height_; }
    int BytesPerPixel() override { return channels_; }
    int InternalFormat() override { return Format(); }
    int Format() override { return channels_ == 4 ? GL_RGBA : GL_RGB; }
    const void* Data() override { return pixels_.data(); }
    void Scale(int width, int height) override {
        if (width < 1) width = 1;
        if (height < 1) height = 1;
        scaled_.resize(static_cast<size_t>(width) * height * channels_);
        if (!pixels_.empty()) {
            // Each level halves the previous one: a box filter averages what it covers.
            stbir_resize_uint8_generic(pixels_.data(), width_, height_, 0, scaled_.data(), width, height, 0,
                                       channels_, channels_ == 4 ? 3 : STBIR_ALPHA_CHANNEL_NONE, 0,
                                       STBIR_EDGE_CLAMP, STBIR_FILTER_BOX, STBIR_COLORSPACE_LINEAR, nullptr);
        }
        pixels_.swap(scaled_);
        width_ = width;
        height_ = height;
    }
    void Release() override {
        pixels_.clear();
        width_ = height_ = 0;
    }

private:
    void Set(int w, int h, int channels, const unsigned char* pixels) {
        width_ = w;
        height_ = h;
        channels_ = channels;
        pixels_.assign(pixels, pixels + static_cast<size_t>(w) * h * channels);
    }

    bool ready_ = false;
    int width_ = 0, height_ = 0, channels_ = 3;
    std::vector<unsigned char> pixels_, scaled_;
};

}  // namespace

cImageDecoder& StbImages() {
    static cStbDecoder decoder;
    return decoder;
}

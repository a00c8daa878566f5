// The web build's image decoder: stb_image, and stb_image_resize for mip levels.
#include <GL/gl.h>

#include <cstring>
#include <map>
#include <string>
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
        auto ahead = prefetched_.find(path);
        if (ahead != prefetched_.end()) {
            sPixels image = std::move(ahead->second);
            prefetched_.erase(ahead);
            // Decoded under another side limit than GL's: decoded again, as now.
            const int side = MaxTextureSide();
            const bool tooLarge = image.width > side || image.height > side;
            if (!(image.loaded && tooLarge) && !(!image.loaded && side > kPrefetchSide)) return Take(image);
        }
        sPixels image = Decode(path, MaxTextureSide());
        return Take(image);
    }
    // The browser has no threads here: the page calls this before the game
    // starts, with no GL context yet.
    void Prefetch(const std::vector<std::string>& paths) override {
        for (const std::string& path : paths) prefetched_[path] = Decode(path, kPrefetchSide);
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
    // The side limit of decoding ahead; GL's own is applied when an image is taken.
    static constexpr int kPrefetchSide = 16384;

    struct sPixels {
        bool loaded = false;
        int width = 1, height = 1, channels = 3;
        std::vector<unsigned char> pixels = std::vector<unsigned char>(3, 0);  // one black pixel
    };

    // The same checks as the desktop's before stb_image sees the bytes; a DDS
    // file, which stb_image does not read, fails as a missing one would, and
    // a failed load leaves one black pixel.
    static sPixels Decode(const std::string& path, int maxSide) {
        sPixels image;
        std::string bytes;
        ImageClaim claim;
        bool isPng = false;
        if (ReadCheckedImageFile(path, maxSide, bytes, claim, isPng) && isPng) {
            const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
            int w = 0, h = 0, n = 0;
            if (stbi_info_from_memory(data, static_cast<int>(bytes.size()), &w, &h, &n) != 0) {
                // Grey becomes RGB and grey with alpha RGBA, as on the desktop.
                int wanted = n == 2 || n == 4 ? 4 : 3;
                unsigned char* pixels = stbi_load_from_memory(data, static_cast<int>(bytes.size()), &w, &h, &n, wanted);
                if (pixels != nullptr && w == claim.width && h == claim.height) {
                    image.loaded = true;
                    image.width = w;
                    image.height = h;
                    image.channels = wanted;
                    image.pixels.assign(pixels, pixels + static_cast<size_t>(w) * h * wanted);
                }
                stbi_image_free(pixels);
            }
        }
        return image;
    }

    bool Take(sPixels& image) {
        width_ = image.width;
        height_ = image.height;
        channels_ = image.channels;
        pixels_.swap(image.pixels);
        return image.loaded;
    }

    bool ready_ = false;
    int width_ = 0, height_ = 0, channels_ = 3;
    std::vector<unsigned char> pixels_, scaled_;
    std::map<std::string, sPixels> prefetched_;
};

}  // namespace

cImageDecoder& StbImages() {
    static cStbDecoder decoder;
    return decoder;
}

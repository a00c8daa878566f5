// The desktop's image decoder: DevIL with ILU.
#include <IL/il.h>
#include <IL/ilu.h>
#include <IL/ilut.h>

#include <future>
#include <map>

#include "render/file_lookup.h"
#include "render/image_decoder.h"
#include "render/image_load.h"

namespace {

class cDevilDecoder : public cImageDecoder {
public:
    bool Load(const std::string& path) override {
        WaitForPrefetch();
        if (!ready_) {
            // The OpenGL renderer also sets GL_UNPACK_ALIGNMENT to 1, which the
            // tightly packed RGB rows need.
            InitImageLibrary();
            ilutRenderer(ILUT_OPENGL);
            ready_ = true;
        }
        if (TakePrefetched(path)) return loaded_;
        ilGenImages(1, &image_);
        ilBindImage(image_);
        return DecodeFile(path, MaxTextureSide());
    }
    // Once a run: the first frame's images.
    void AnnouncePrefetch() override {
        announced_ = true;
        done_ = done_promise_.get_future();
    }
    // DevIL keeps one bound image for the whole process: the game thread keeps
    // off it until this has returned (Load waits for it).
    void Prefetch(const std::vector<std::string>& paths) override {
        InitImageLibrary();
        for (const std::string& path : paths) {
            sPrefetched& image = prefetched_[path];
            ilGenImages(1, &image.id);
            ilBindImage(image.id);
            // The GL limit is checked when the image is taken: there is no GL here.
            image.loaded = DecodeFile(path, kPrefetchSide);
        }
        done_promise_.set_value();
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
    struct sPrefetched {
        ILuint id = 0;
        bool loaded = false;
    };
    // The side limit of decoding ahead; GL's own is applied when an image is taken.
    static constexpr int kPrefetchSide = 16384;

    // Checked before DevIL sees the bytes and again after; a file that fails
    // leaves what a missing one leaves. Into the bound image.
    static bool DecodeFile(const std::string& path, int maxSide) {
        std::string extension = GetExtension(path);
        std::string bytes;
        if ((extension != "PNG" && extension != "DDS") || !ReadImageFile(path, maxSide, bytes)) {
            DecodeNothing();
            return false;
        }
        return DecodeImage(extension == "PNG" ? ImageFormat::kPng : ImageFormat::kDds,
                           reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), maxSide);
    }

    void WaitForPrefetch() {
        if (!announced_) return;
        done_.wait();
        announced_ = false;
    }

    // Binds the image decoded ahead for path, if there is one.
    bool TakePrefetched(const std::string& path) {
        auto it = prefetched_.find(path);
        if (it == prefetched_.end()) return false;
        image_ = it->second.id;
        loaded_ = it->second.loaded;
        prefetched_.erase(it);
        ilBindImage(image_);
        // Decoded under another side limit than GL's: decoded again, as now.
        const int side = MaxTextureSide();
        const bool tooLarge = ilGetInteger(IL_IMAGE_WIDTH) > side || ilGetInteger(IL_IMAGE_HEIGHT) > side;
        if ((loaded_ && tooLarge) || (!loaded_ && side > kPrefetchSide)) {
            ilDeleteImages(1, &image_);
            ilGenImages(1, &image_);
            ilBindImage(image_);
            loaded_ = DecodeFile(path, side);
        }
        return true;
    }

    bool ready_ = false;
    ILuint image_ = 0;
    bool loaded_ = false;
    std::map<std::string, sPrefetched> prefetched_;
    bool announced_ = false;  // until Load has waited for the prefetch
    std::promise<void> done_promise_;
    std::future<void> done_;
};

}  // namespace

cImageDecoder& DevilImages() {
    // Never destroyed: a process may end while it decodes ahead on another thread.
    static cDevilDecoder& decoder = *new cDevilDecoder;
    return decoder;
}

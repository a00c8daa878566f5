// Image decoding for the texture loader, one image at a time: the file is
// decoded to 8 bits per channel, RGB or RGBA, and scaled for mip levels.
// Desktop: DevIL (render/image_devil.cpp). Web: stb_image (render/image_stb.cpp).
#pragma once

#include <functional>
#include <string>
#include <vector>

class cImageDecoder {
public:
    virtual ~cImageDecoder() = default;
    // Makes a fresh image and loads the file into it. On failure the image
    // holds what a failed load leaves (one black pixel) and false is returned.
    virtual bool Load(const std::string& path) = 0;
    virtual int Width() = 0;
    virtual int Height() = 0;
    virtual int BytesPerPixel() = 0;  // 3 or 4
    // The internal format textures take the pixels with: the number of
    // components for DevIL on the desktop, GL_RGB or GL_RGBA for WebGL.
    virtual int InternalFormat() = 0;
    virtual int Format() = 0;         // GL_RGB or GL_RGBA
    virtual const void* Data() = 0;   // rows from the top of the picture, tightly packed
    // Rescales the current image (the previous mip level) to width by height.
    virtual void Scale(int width, int height) = 0;
    // Frees the current image.
    virtual void Release() = 0;

    // Decoding ahead, where a decoder can: AnnouncePrefetch on the game thread,
    // then Prefetch with the same paths on any thread; a Load of one of them
    // takes the decoded image, after waiting for Prefetch to end if it has not
    // (no other call may run while Prefetch does).
    virtual void AnnouncePrefetch() {}
    virtual void Prefetch(const std::vector<std::string>& paths) { (void)paths; }
};

cImageDecoder& DevilImages();
cImageDecoder& StbImages();

struct ImageLevel {
    int level;
    int width;
    int height;
    int components;     // the internal format the level is uploaded with
    int bytesPerPixel;  // 3 or 4
    int format;         // GL_RGB or GL_RGBA
    const void* pixels;
};

enum class MipChain {
    kTopOnly,
    // One level per halving of the larger side; the smaller side stays at 1
    // once it gets there.
    kToOneByOne,
    // Both sides halve together while the smaller is not 0; a face of a cube map.
    kWhileSmallerSideLasts,
};

// Hands each level of the decoder's current image to upload, top level first.
// Every level after the first is scaled from the one before, in place.
void BuildMipChain(cImageDecoder& images, MipChain chain, const std::function<void(const ImageLevel&)>& upload);

// Reads a whole image file and runs the byte checks on it by its extension
// (PNG or DDS); false for a missing file, another kind, or one that fails.
bool ReadCheckedImageFile(const std::string& path, int maxSide, std::string& bytes, struct ImageClaim& claim,
                          bool& isPng);
// Reads a whole image file whose sides may reach maxSide, through the checked
// way in (io/file_in.h); false for anything that is not such a file.
bool ReadImageFile(const std::string& path, int maxSide, std::string& bytes);
// GL_MAX_TEXTURE_SIZE, asked once.
int MaxTextureSide();
// Answers side from now on without asking GL: for programs that load images
// with no GL context (the web decoders' fuzzer), where GL would answer nothing.
void SetMaxTextureSide(int side);

// The image decoder the texture loader uses: the build's side of the platform
// seam (core/platform.h) defines it.
cImageDecoder& PlatformImages();

// Image decoding for the texture loader, one image at a time: the file is
// decoded to 8 bits per channel, RGB or RGBA, and scaled for mip levels.
// Desktop: DevIL (render/image_devil.cpp). Web: stb_image (render/image_stb.cpp).
#pragma once

#include <string>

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
};

cImageDecoder& DevilImages();
cImageDecoder& StbImages();

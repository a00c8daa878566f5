// A GL texture, and (render/texture_cache.h) the cache that names them.
#pragma once

#include <string>

#include "render/texture_cache.h"  // GetTexture: every texture comes from there

struct cTexture {
    unsigned id = 0;
    unsigned target = 0;
    int width = 0;
    int height = 0;
    int depth = 0;

    explicit cTexture(bool generateName = false);

    void Bind(int unit);
    void SetParameter(int pname, int value);
    void Upload(int target, int level, int components, int width, int height, int depth,
                int border, int format, int type, const void* pixels);
    void UploadCubeFace(int face, int level, int components, int width, int height, int depth,
                        int border, int format, int type, const void* pixels);
    // From "data\\" + name with the build's image decoder (render/texture_load.h).
    void Load(const std::string& name, int target, bool mipmaps);

private:
    // bound: what the texture is bound as; image: the image target given to GL
    // (a cube's face, or the same).
    void UploadImage(unsigned bound, int image, int level, int components, int width, int height, int depth,
                     int border, int format, int type, const void* pixels);
};

/*
 * Wraps a GL texture name with its target and size. Uploads record the target that Bind and
 * SetParameter use later, so parameters are set after the first upload. Load hands the work to
 * LoadTextureWith, which comes back through Upload or UploadCubeFace for each level.
 */
#include "render/texture.h"

#include <GL/glew.h>

#include "render/draw.h"
#include "render/image_decoder.h"
#include "render/texture_load.h"

// The id stays 0 for a texture meant for Load, which generates a name itself.
cTexture::cTexture(bool generateName) {
    if (generateName) glGenTextures(1, &id);
}

void cTexture::Bind(int unit) {
    // An entry that never got an image (unknown extension) binds no texture.
    BindQuadTexture(unit, target != 0 ? target : GL_TEXTURE_2D, id);
}

void cTexture::SetParameter(int pname, int value) {
    glBindTexture(target, id);
    glTexParameteri(target, pname, value);
}

void cTexture::UploadImage(unsigned bound, int image, int level, int components, int width, int height, int depth,
                           int border, int format, int type, const void* pixels) {
    glBindTexture(bound, id);
    target = bound;
    this->width = width;
    this->height = height;
    this->depth = depth;
    if (bound != GL_TEXTURE_3D && bound != GL_TEXTURE_1D) {
        glTexImage2D(image, level, components, width, height, border, format, type, pixels);
    }
}

void cTexture::Upload(int target, int level, int components, int width, int height, int depth,
                      int border, int format, int type, const void* pixels) {
    UploadImage(target, target, level, components, width, height, depth, border, format, type, pixels);
}

// The six faces belong to one texture, so it is bound as the cube map while face tells GL which
// side the pixels fill.
void cTexture::UploadCubeFace(int face, int level, int components, int width, int height, int depth,
                              int border, int format, int type, const void* pixels) {
    UploadImage(GL_TEXTURE_CUBE_MAP, face, level, components, width, height, depth, border, format, type, pixels);
}

void cTexture::Load(const std::string& name, int target, bool mipmaps) {
    LoadTextureWith(PlatformImages(), *this, name, target, mipmaps);
}

// Loading a texture's images: a 2D image with its mip levels, or a cube map
// from its description file.
#pragma once

#include <string>

struct cTexture;
class cImageDecoder;

// cTexture::Load with the given image decoder in place of the build's own, so
// that the desktop and the web decoder can be compared.
void LoadTextureWith(cImageDecoder& images, cTexture& texture, const std::string& name, int target,
                     bool mipmaps);

// Unseen, a texture is only named: its image is read and checked (never
// decoded) for the lines a load would print.
void NameTexture(const std::string& name);

// Process-wide texture cache: every image is loaded once, by name, from data/.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "game/vec.h"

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
    void Load(const std::string& name, int target, bool mipmaps);
};

class cImageDecoder;
// cTexture::Load with the given image decoder in place of the build's own, so
// that the desktop and the web decoder can be compared.
void LoadTextureWith(cImageDecoder& images, cTexture& texture, const std::string& name, int target,
                     bool mipmaps);

// The file an image name loads from, as GetTexture finds it.
std::string TextureFilePath(const std::string& name);

// The last name asked for and its texture: runs of draws ask for the same
// image (a pool's objects share one), so that answer is kept where the callers
// see it. Entries never move or go away.
struct sLastTexture {
    std::string name;
    cTexture* texture = nullptr;
};
extern sLastTexture gLastTexture;
cTexture* LookUpTexture(const std::string& name);

// a == b; names of 8 to 16 characters (most of the game's) in two words each,
// since a frame compares thousands of them.
inline bool SameTextureName(const std::string& a, const std::string& b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    if (n < 8 || n > 16) return a == b;
    std::uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a.data(), 8);
    std::memcpy(&a1, a.data() + n - 8, 8);
    std::memcpy(&b0, b.data(), 8);
    std::memcpy(&b1, b.data() + n - 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

// Never null; a failed load still yields a cached entry.
inline cTexture* GetTexture(const std::string& name) {
    if (gLastTexture.texture != nullptr && SameTextureName(name, gLastTexture.name)) return gLastTexture.texture;
    return LookUpTexture(name);
}
std::string GetExtension(const std::string& path);

// Finds a file as it is named on disk: "\\" and "/" both separate folders and
// every part of the path matches regardless of letter case. Parts that cannot
// be found are kept as given, so opening the result fails as usual.
std::string FindFileIgnoringCase(const std::string& path);

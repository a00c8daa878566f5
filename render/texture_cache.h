// Process-wide texture cache: every image is loaded once, by name, from data/.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

struct cTexture;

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

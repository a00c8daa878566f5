#include "render/texture_cache.h"

#include <GL/glew.h>

#include <map>
#include <unordered_map>

#include "render/draw.h"
#include "render/file_lookup.h"
#include "render/texture.h"
#include "render/texture_load.h"

namespace {

// Owns every texture for the whole run; entries are never removed, so
// pointers into it stay valid.
std::map<std::string, cTexture> gTextures;

}  // namespace

std::string TextureFilePath(const std::string& name) {
    std::string upper = name;
    UpperInPlace(upper);
    return FindFileIgnoringCase("data\\" + upper);
}

sLastTexture gLastTexture;

cTexture* LookUpTexture(const std::string& name) {
    // Every name as it was asked for, so that a name seen before costs one
    // hash and no case folding.
    static std::unordered_map<std::string, cTexture*> asked;
    auto known = asked.find(name);
    if (known != asked.end()) {
        gLastTexture.name.assign(name);
        gLastTexture.texture = known->second;
        return known->second;
    }

    // Reused between calls so a lookup of a cached name allocates nothing.
    static std::string key;
    key.assign(name);
    UpperInPlace(key);

    auto it = gTextures.find(key);
    if (it == gTextures.end()) {
        it = gTextures.try_emplace(key).first;
        if (HeadlessWithoutWindow()) {
            NameTexture(it->first);
        } else {
            it->second.Load(it->first, GL_TEXTURE_2D, true);
        }
    }
    asked.emplace(name, &it->second);
    gLastTexture.name.assign(name);
    gLastTexture.texture = &it->second;
    return &it->second;
}

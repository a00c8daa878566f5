#include "render/texture.h"

#include <GL/glew.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "app/platform.h"
#include "app/shell.h"
#include "io/file_in.h"
#include "render/draw.h"
#include "render/image_check.h"
#include "render/image_decoder.h"

namespace {

// Owns every texture for the whole run; entries are never removed, so
// pointers into it stay valid.
std::map<std::string, cTexture> gTextures;

void UpperInPlace(std::string& text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

std::string ToUpper(std::string text) {
    UpperInPlace(text);
    return text;
}

// The largest side an unseen image may claim: what decoding ahead takes.
constexpr int kNamedImageSide = 16384;

bool IsPowerOfTwo(int n) {
    return (n & (n - 1)) == 0;
}

// --- Finding files whatever their letter case ---------------------------------

// One folder's entries, grouped by their upper-cased names.
using DirListing = std::map<std::string, std::vector<std::string>>;
std::map<std::string, DirListing> gDirCache;  // by absolute folder path

const DirListing& ReadDir(const std::string& dir) {
    DirListing& listing = gDirCache[dir];
    listing.clear();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        listing[ToUpper(name)].push_back(name);
    }
    for (auto& entry : listing) std::sort(entry.second.begin(), entry.second.end());
    return listing;
}

// The entry that matches part exactly if there is one, else the first that
// matches ignoring case.
const std::string* Lookup(const DirListing& listing, const std::string& part) {
    auto it = listing.find(ToUpper(part));
    if (it == listing.end()) return nullptr;
    for (const std::string& name : it->second) {
        if (name == part) return &name;
    }
    return &it->second.front();
}

const std::string* FindInDir(const std::string& dir, const std::string& part) {
    auto cached = gDirCache.find(dir);
    if (cached != gDirCache.end()) {
        if (const std::string* found = Lookup(cached->second, part)) return found;
    }
    // Not listed yet, or the file appeared since the folder was listed.
    return Lookup(ReadDir(dir), part);
}

// --- Images --------------------------------------------------------------------

// Every image file goes through here, whichever decoder the build has.
bool LoadImageFile(cImageDecoder& images, const std::string& path) {
    return images.Load(FindFileIgnoringCase(path));
}

// Uploads the decoder's current image and, as asked, its mip levels.
void UploadLevels(cImageDecoder& images, cTexture& texture, int target, MipChain chain, bool cubeFace) {
    BuildMipChain(images, chain, [&](const ImageLevel& l) {
        if (cubeFace) {
            texture.UploadCubeFace(target, l.level, l.components, l.width, l.height, 0, 0, l.format,
                                   GL_UNSIGNED_BYTE, l.pixels);
        } else {
            texture.Upload(target, l.level, l.components, l.width, l.height, 0, 0, l.format, GL_UNSIGNED_BYTE,
                           l.pixels);
        }
    });
}

bool IsPowerOfTwoImage(cImageDecoder& images) {
    return IsPowerOfTwo(images.Width()) && IsPowerOfTwo(images.Height());
}

void SetFilters(cTexture& texture, bool mipmaps) {
    texture.SetParameter(GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    texture.SetParameter(GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
}

void Load2D(cImageDecoder& images, cTexture& texture, const std::string& name, const std::string& path,
            int target, bool mipmaps) {
    glGenTextures(1, &texture.id);
    glBindTexture(target, texture.id);

    if (!LoadImageFile(images, path)) {
        gDebugLog.Print("OH SHIT. the devil fails:") << name << std::endl;
    }

    if (mipmaps && !IsPowerOfTwoImage(images)) {
        gDebugLog.Print("warning texture:")
            << name << " not power of two. mipmap gen will maybe be mongis" << std::endl;
    }
    UploadLevels(images, texture, target, mipmaps ? MipChain::kToOneByOne : MipChain::kTopOnly, false);
    SetFilters(texture, mipmaps);
    images.Release();
}

// The text after the first colon of the next line.
std::string ReadCubeValue(std::istream& in) {
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string::size_type colon = line.find(':');
    return colon == std::string::npos ? std::string() : line.substr(colon + 1);
}

// A text file naming the mode and the six face images. One that cannot be
// read names nothing, like a missing one.
void LoadCube(cImageDecoder& images, cTexture& texture, const std::string& name) {
    std::string text;
    ReadFileWithin(FindFileIgnoringCase(name), kTextFileLimit, text);
    std::istringstream description(text);
    bool mipmaps = ReadCubeValue(description) == "mipmap";

    glGenTextures(1, &texture.id);
    glBindTexture(GL_TEXTURE_CUBE_MAP, texture.id);

    for (int face = 0; face < 6; ++face) {
        std::string faceName = ReadCubeValue(description);
        if (!LoadImageFile(images, "data\\" + faceName)) {
            gDebugLog.Print("OH SHIT. the devil fails") << std::endl;
        }
        if (mipmaps && !IsPowerOfTwoImage(images)) {
            gDebugLog.Print("warning texture not power of two. mipmap gen will be mongis") << std::endl;
        }
        UploadLevels(images, texture, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face,
                     mipmaps ? MipChain::kWhileSmallerSideLasts : MipChain::kTopOnly, true);
        SetFilters(texture, mipmaps);
        images.Release();
    }
}

// Unseen, a texture is only named: its image is read and checked (never
// decoded) for the lines a load would print.
void NameTexture(const std::string& name) {
    const std::string path = "data\\" + name;
    std::string bytes;
    ImageClaim claim;
    bool isPng = false;
    const std::string extension = GetExtension(path);
    if (extension != "PNG" && extension != "DDS") return;
    if (!ReadCheckedImageFile(FindFileIgnoringCase(path), kNamedImageSide, bytes, claim, isPng)) {
        gDebugLog.Print("OH SHIT. the devil fails:") << name << std::endl;
        return;
    }
    if (!IsPowerOfTwo(claim.width) || !IsPowerOfTwo(claim.height)) {
        gDebugLog.Print("warning texture:")
            << name << " not power of two. mipmap gen will maybe be mongis" << std::endl;
    }
}

}  // namespace

std::string FindFileIgnoringCase(const std::string& path) {
    bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\');
    std::string base = "/";
    if (!absolute) {
        std::error_code ec;
        base = std::filesystem::current_path(ec).string() + "/";
    }

    std::string relative;  // what was found so far, without a leading slash
    bool lost = false;     // a part was missing; the rest is kept as given
    std::string::size_type start = 0;
    while (start <= path.size()) {
        std::string::size_type end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;

        const std::string* onDisk = nullptr;
        if (!lost && part != "." && part != "..") {
            onDisk = FindInDir(base + relative, part);
            lost = onDisk == nullptr;
        }
        if (!relative.empty()) relative += '/';
        relative += onDisk != nullptr ? *onDisk : part;
    }
    return (absolute ? "/" : "") + relative;
}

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

void cTexture::Upload(int target, int level, int components, int width, int height, int depth,
                      int border, int format, int type, const void* pixels) {
    glBindTexture(target, id);
    this->target = target;
    this->width = width;
    this->height = height;
    this->depth = depth;
    if (target != GL_TEXTURE_3D && target != GL_TEXTURE_1D) {
        glTexImage2D(target, level, components, width, height, border, format, type, pixels);
    }
}

void cTexture::UploadCubeFace(int face, int level, int components, int width, int height, int depth,
                              int border, int format, int type, const void* pixels) {
    glBindTexture(GL_TEXTURE_CUBE_MAP, id);
    this->width = width;
    this->height = height;
    this->depth = depth;
    target = GL_TEXTURE_CUBE_MAP;
    glTexImage2D(face, level, components, width, height, border, format, type, pixels);
}

void cTexture::Load(const std::string& name, int target, bool mipmaps) {
    LoadTextureWith(PlatformImages(), *this, name, target, mipmaps);
}

void LoadTextureWith(cImageDecoder& images, cTexture& texture, const std::string& name, int target,
                     bool mipmaps) {
    std::string path = "data\\" + name;
    // Loading binds other textures: draw what is pending with the one it was meant for.
    FlushQuads();
    std::string extension = GetExtension(path);
    if (extension == "PNG" || extension == "DDS") {
        Load2D(images, texture, name, path, target, mipmaps);
    } else if (extension == "CUB") {
        LoadCube(images, texture, name);
    }
    ForgetQuadState();
}

std::string TextureFilePath(const std::string& name) { return FindFileIgnoringCase("data\\" + ToUpper(name)); }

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
        if (Headless()) {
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

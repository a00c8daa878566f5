#include "render/texture.h"

#include <GL/glew.h>
#include <IL/il.h>
#include <IL/ilut.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "app/shell.h"
#include "render/image_load.h"

namespace {

// Owns every texture for the whole run; entries are never removed, so
// pointers into it stay valid.
std::map<std::string, cTexture> gTextures;
bool gDevilReady = false;
int gMaxTextureSide = 0;  // GL_MAX_TEXTURE_SIZE, asked once

void UpperInPlace(std::string& text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

std::string ToUpper(std::string text) {
    UpperInPlace(text);
    return text;
}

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

// The OpenGL renderer also sets GL_UNPACK_ALIGNMENT to 1, which the tightly
// packed RGB rows of DevIL need.
void InitDevil() {
    InitImageLibrary();
    ilutRenderer(ILUT_OPENGL);
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    gMaxTextureSide = maxSide;
    gDevilReady = true;
}

// Loads the file into the bound DevIL image as 8-bit RGB or RGBA. A file that
// is missing, of another kind or fails the checks leaves one blank pixel.
bool LoadImageFile(const std::string& path) {
    std::string extension = GetExtension(path);
    std::string bytes;
    if ((extension != "PNG" && extension != "DDS") || !ReadWholeFile(FindFileIgnoringCase(path), bytes)) {
        DecodeNothing();
        return false;
    }
    ImageFormat format = extension == "PNG" ? ImageFormat::kPng : ImageFormat::kDds;
    return DecodeImage(format, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                       gMaxTextureSide);
}

// Uploads the levels of the bound DevIL image.
void UploadLevels(cTexture& texture, int target, MipChain chain, bool cubeFace) {
    BuildMipChain(chain, [&](const ImageLevel& l) {
        if (cubeFace) {
            texture.UploadCubeFace(target, l.level, l.components, l.width, l.height, 0, 0, l.format,
                                   GL_UNSIGNED_BYTE, l.pixels);
        } else {
            texture.Upload(target, l.level, l.components, l.width, l.height, 0, 0, l.format,
                           GL_UNSIGNED_BYTE, l.pixels);
        }
    });
}

void SetFilters(cTexture& texture, bool mipmaps) {
    texture.SetParameter(GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    texture.SetParameter(GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
}

bool BoundImageIsPowerOfTwo() {
    return IsPowerOfTwo(ilGetInteger(IL_IMAGE_WIDTH)) && IsPowerOfTwo(ilGetInteger(IL_IMAGE_HEIGHT));
}

void Load2D(cTexture& texture, const std::string& name, const std::string& path, int target,
            bool mipmaps) {
    glGenTextures(1, &texture.id);
    glBindTexture(target, texture.id);

    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    if (!LoadImageFile(path)) {
        gDebugLog.Print("OH SHIT. the devil fails:") << name << std::endl;
    }

    if (mipmaps && !BoundImageIsPowerOfTwo()) {
        gDebugLog.Print("warning texture:")
            << name << " not power of two. mipmap gen will maybe be mongis" << std::endl;
    }
    UploadLevels(texture, target, mipmaps ? MipChain::kToOneByOne : MipChain::kTopOnly, false);
    SetFilters(texture, mipmaps);
    ilDeleteImages(1, &image);
}

// The text after the first colon of the next line.
std::string ReadCubeValue(std::istream& in) {
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string::size_type colon = line.find(':');
    return colon == std::string::npos ? std::string() : line.substr(colon + 1);
}

// A text file naming the mode and the six face images.
void LoadCube(cTexture& texture, const std::string& name) {
    std::ifstream description(FindFileIgnoringCase(name));
    bool mipmaps = ReadCubeValue(description) == "mipmap";

    glGenTextures(1, &texture.id);
    glBindTexture(GL_TEXTURE_CUBE_MAP, texture.id);

    for (int face = 0; face < 6; ++face) {
        std::string faceName = ReadCubeValue(description);
        ILuint image = 0;
        ilGenImages(1, &image);
        ilBindImage(image);
        if (!LoadImageFile("data\\" + faceName)) {
            gDebugLog.Print("OH SHIT. the devil fails") << std::endl;
        }
        if (mipmaps && !BoundImageIsPowerOfTwo()) {
            gDebugLog.Print("warning texture not power of two. mipmap gen will be mongis")
                << std::endl;
        }
        UploadLevels(texture, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face,
                     mipmaps ? MipChain::kWhileSmallerSideLasts : MipChain::kTopOnly, true);
        SetFilters(texture, mipmaps);
        ilDeleteImages(1, &image);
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

std::string GetExtension(const std::string& path) {
    std::string::size_type dot = path.rfind('.');
    if (dot == std::string::npos) return std::string();
    return ToUpper(path.substr(dot + 1));
}

cTexture::cTexture(bool generateName) {
    if (generateName) glGenTextures(1, &id);
}

void cTexture::Bind(int unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    // An entry that never got an image (unknown extension) binds no texture.
    GLenum bindTarget = target != 0 ? target : GL_TEXTURE_2D;
    glEnable(bindTarget);
    glBindTexture(bindTarget, id);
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
    std::string path = "data\\" + name;
    if (!gDevilReady) InitDevil();
    std::string extension = GetExtension(path);
    if (extension == "PNG" || extension == "DDS") {
        Load2D(*this, name, path, target, mipmaps);
    } else if (extension == "CUB") {
        LoadCube(*this, name);
    }
}

cTexture* GetTexture(const std::string& name) {
    // Runs of draws ask for the same image (a pool's objects share one), so the
    // last answer is kept; entries never move or go away.
    static std::string lastName;
    static cTexture* last = nullptr;
    if (last != nullptr && name == lastName) return last;

    // Reused between calls so a lookup of a cached name allocates nothing.
    static std::string key;
    key.assign(name);
    UpperInPlace(key);

    auto it = gTextures.find(key);
    if (it == gTextures.end()) {
        it = gTextures.try_emplace(key).first;
        it->second.Load(it->first, GL_TEXTURE_2D, true);
    }
    lastName.assign(name);
    last = &it->second;
    return last;
}

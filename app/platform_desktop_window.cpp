// The desktop side's window title and icon (PlatformSetWindowIdentity).
#include <SDL.h>

#include "core/platform.h"
#include "render/small_image.h"

namespace {

const char kIconFile[] = "data/Icon.png";
// Window icons are small; a larger file is not taken.
const int kMaxIconSide = 256;

// SDL may keep pointing at the pixels, so both live for the whole run.
sRgbaImage gIconImage;
SDL_Surface* gIcon = nullptr;

}  // namespace

void PlatformSetWindowIdentity() {
    SDL_WM_SetCaption("Glowchain", "Glowchain");
    if (gIcon == nullptr) {
        if (!ReadSmallPng(kIconFile, kMaxIconSide, gIconImage)) return;
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
        const Uint32 r = 0xff000000, g = 0x00ff0000, b = 0x0000ff00, a = 0x000000ff;
#else
        const Uint32 r = 0x000000ff, g = 0x0000ff00, b = 0x00ff0000, a = 0xff000000;
#endif
        gIcon = SDL_CreateRGBSurfaceFrom(gIconImage.pixels.data(), gIconImage.width,
                                         gIconImage.height, 32, gIconImage.width * 4, r, g, b, a);
        if (gIcon == nullptr) return;
    }
    SDL_WM_SetIcon(gIcon, nullptr);
}

#include "app/ahead.h"

#include <string>
#include <vector>

#include "audio/audio.h"
#include "core/platform.h"
#include "render/image_decoder.h"
#include "render/texture.h"

namespace {

// The splash screen and the backdrop behind it: the first frame's full-window
// images, the largest the game has.
const char* const kFirstFrameImages[] = {"splash.png", "Backdrop.png"};
std::vector<std::string> gImagePaths;

void LoadImages(const std::atomic<bool>&) { PlatformImages().Prefetch(gImagePaths); }

void LoadSounds(const std::atomic<bool>& stop) { DecodeSoundBank(&stop); }

}  // namespace

void StartLoadingImagesAhead() {
    static bool started = false;  // the page may have started it before the game
    if (started) return;
    started = true;
    // Found on this thread: the texture cache's folder listings are its own.
    for (const char* name : kFirstFrameImages) gImagePaths.push_back(TextureFilePath(name));
    PlatformImages().AnnouncePrefetch();
    PlatformRunAside(LoadImages);
}

void StartLoadingSoundsAhead() { PlatformRunAside(LoadSounds); }

void StopLoadingAhead() { PlatformStopAside(); }

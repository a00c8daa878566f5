// The desktop side of the platform seam: DevIL, libvorbisfile, SDL's own keys.
#include <SDL.h>

#include <thread>
#include <vector>

#include "app/display.h"
#include "app/platform.h"
#include "audio/mixer.h"
#include "audio/ogg_decoder.h"
#include "render/image_decoder.h"

cImageDecoder& PlatformImages() { return DevilImages(); }

cOggDecoder* PlatformOpenOgg(const char* path, int& result) { return OpenVorbisFile(path, result); }

const std::uint8_t* PlatformKeyState(int* count) { return SDL_GetKeyState(count); }

int PlatformAudioDeviceFrames() { return kMixerDeviceFrames; }

void AskForDisplayPacing() { SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, 1); }

namespace {

// Never destroyed: a process that ends while the work runs (std::exit) must
// not have a joinable thread torn down under it.
std::atomic<bool>& gAsideStop = *new std::atomic<bool>(false);
std::vector<std::thread>& gAside = *new std::vector<std::thread>;

}  // namespace

void PlatformRunAside(void (*work)(const std::atomic<bool>& stop)) {
    if (gAsideStop) return;
    gAside.emplace_back(work, std::cref(gAsideStop));
}

void PlatformStopAside() {
    gAsideStop = true;
    for (std::thread& thread : gAside)
        if (thread.joinable()) thread.join();
}

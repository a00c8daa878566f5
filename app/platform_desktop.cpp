// The desktop side of the platform seam: DevIL, libvorbisfile, SDL's own keys.
#include <SDL.h>

#include "app/display.h"
#include "app/platform.h"
#include "audio/mixer.h"
#include "audio/ogg_decoder.h"
#include "render/image_decoder.h"

cImageDecoder& PlatformImages() { return DevilImages(); }

cOggDecoder* PlatformOpenOgg(const char* path, int& result) { return OpenVorbisFile(path, result); }

const std::uint8_t* PlatformKeyState(int* count) { return SDL_GetKeyState(count); }

int PlatformAudioDeviceFrames() { return kMixerDeviceFrames; }

void PlatformKeepPlayerFiles() {}

void AskForDisplayPacing() { SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, 1); }

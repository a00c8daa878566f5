// What the desktop and the web build do differently. Each build links one
// side of this seam: app/platform_desktop.cpp or app/platform_web.cpp.
#pragma once

#include <cstdint>

class cImageDecoder;
class cOggDecoder;

// The image decoder the texture loader uses.
cImageDecoder& PlatformImages();
// Opens an Ogg Vorbis file with the build's decoder; null on failure, with
// result set to a mixer result code.
cOggDecoder* PlatformOpenOgg(const char* path, int& result);
// The keyboard state indexed by SDL 1.2 key codes, and its length.
const std::uint8_t* PlatformKeyState(int* count);
// Frames in one buffer of the audio device.
int PlatformAudioDeviceFrames();
// After the player's files were written: the web build copies them into the
// browser's storage; the desktop's are on disk already.
void PlatformKeepPlayerFiles();

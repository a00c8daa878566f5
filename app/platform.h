// What the desktop and the web build do differently. Each build links one
// side of this seam: app/platform_desktop.cpp or app/platform_web.cpp.
#pragma once

#include <cstdint>

class cImageDecoder;
class cOggDecoder;
struct sPadState;

// The image decoder the texture loader uses.
cImageDecoder& PlatformImages();
// Opens an Ogg Vorbis file with the build's decoder; null on failure, with
// result set to a mixer result code.
cOggDecoder* PlatformOpenOgg(const char* path, int& result);
// The keyboard state indexed by SDL 1.2 key codes, and its length.
const std::uint8_t* PlatformKeyState(int* count);
// Frames in one buffer of the audio device.
int PlatformAudioDeviceFrames();
// Before SDL starts: asks for pads in the standard controller layout, unless
// the player chose otherwise.
void PlatformPreparePads();
// After SDL starts: takes the first pad present, if there is one.
void PlatformOpenPad();
// This frame's state of the pad; all released when there is none, or it went away.
void PlatformReadPad(sPadState& pad);

// Checks on an Ogg Vorbis file's headers that a decoder trusts blindly.
#pragma once

#include <cstdio>

// Reads the first logical stream's comment header (its second packet) from
// file's current position and checks every length and count in it against
// the bytes the packet really holds: stb_vorbis allocates by them unchecked
// (a comment count near 2^30 overflows its allocation size). The file is
// left at the position it was found at. False for a file that fails, or that
// ends before its comment header does.
bool VorbisCommentsFit(std::FILE* file);

// The asset generator: draws every image and synthesises every sound the game
// loads, writing them below one data folder. Same bytes on every run.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

// Creates dir and its parents; false when that fails.
bool MakeDirs(const std::string& dir);

// Writes the surface as an 8-bit RGBA PNG: straight (not premultiplied) colour,
// with the colour of visible pixels carried into fully transparent ones so that
// filtered mip levels keep their brightness at the edges.
bool WritePng(cairo_surface_t* surface, const std::string& path);

// Encodes interleaved stereo samples (-1..1) at 44100 Hz as Ogg Vorbis.
// The stream serial number is fixed by the caller, so the bytes are stable.
bool WriteOgg(const std::vector<float>& stereo, const std::string& path, float quality,
              int serial);

// Each returns the number of files that could not be written.
int GenerateImages(const std::string& dataDir);
// Writes the table of render/glyph_advances.inc to path.
int WriteLetterAdvances(const std::string& path);
int GenerateSounds(const std::string& dataDir);
// The window icon into the data folder, and the desktop icons as a hicolor
// theme tree (PNGs of every size and a scalable SVG) below iconDir.
int GenerateIcons(const std::string& dataDir, const std::string& iconDir);

// The bare reference of the frame benchmarks: the quads one world frame at full
// load draws, in its order, drawn with nothing else around them.
#pragma once

#include <cstddef>

// Takes the quads from gWorld as it stands (textures must be loaded).
void BuildReference();
std::size_t ReferenceQuadCount();
// Clears the window and sets the playfield projection.
void BeginFrame();
// One glBegin/glEnd per quad, as the desktop draws.
void DrawReference();
// One glBegin/glEnd per run of quads with the same texture and blending, as the
// web build draws.
void DrawReferenceBatched();

// Textured quads in the 1024 by 768 playfield (y up), digit-image numbers.
#pragma once

#include "game/vec.h"

void DrawQuad(Vec2f centre, Vec2f size);
void DrawSquare(float x, float y, float side);
void DrawNumber(int value, Vec2f position, Vec2f size);
float RandomFraction();

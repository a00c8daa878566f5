// Numbers and short texts drawn with the digit images ("0-9/<character>.png"):
// the HUD, the chain's order, the records' columns, the volume.
#pragma once

#include "game/vec.h"
#include "render/texture.h"

// The image of one character: a digit, or one of the few others drawn ("-").
cTexture* DigitTexture(char c);

// One quad of size per character, left to right, the first centred on
// position: place(texture, centre) for each, in that order.
template <typename Place>
void PlaceDigits(const char* text, Vec2f position, Vec2f size, Place&& place) {
    for (int i = 0; text[i] != '\0'; ++i) {
        place(DigitTexture(text[i]), position + Vec2f(static_cast<float>(i) * size.x, 0.0f));
    }
}

void DrawDigits(const char* text, Vec2f position, Vec2f size);
void DrawNumber(int value, Vec2f position, Vec2f size);

#include "render/digits.h"

#include <cstdio>
#include <string>

#include "render/draw.h"
#include "render/image_names.h"

// The name is short enough to stay inside the string itself: no allocation per digit.
cTexture* DigitTexture(char c) { return GetTexture(DigitImageName(c)); }

void DrawDigits(const char* text, Vec2f position, Vec2f size) {
    PlaceDigits(text, position, size, [&](cTexture* digit, Vec2f centre) {
        digit->Bind(0);
        DrawQuad(centre, size);
    });
}

void DrawNumber(int value, Vec2f position, Vec2f size) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    DrawDigits(text, position, size);
}

#include "render/digits.h"

#include <cstdio>

#include "render/draw.h"
#include "render/image_names.h"

// Each character's image found once: the cache's entries never move or go
// away, so a frame's digits need no names built or looked up.
cTexture* DigitTexture(char c) {
    static cTexture* found[128] = {};
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 128) return GetTexture(DigitImageName(c));
    if (found[u] == nullptr) found[u] = GetTexture(DigitImageName(c));
    return found[u];
}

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

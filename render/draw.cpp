#include "render/draw.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "render/texture.h"

// t = 0, the first row of the image, lies on the top edge.
static void EmitQuad(float left, float bottom, float right, float top) {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex2f(left, bottom);
    glTexCoord2f(0, 0);
    glVertex2f(left, top);
    glTexCoord2f(1, 0);
    glVertex2f(right, top);
    glTexCoord2f(1, 1);
    glVertex2f(right, bottom);
    glEnd();
}

void DrawQuad(Vec2f centre, Vec2f size) {
    Vec2f half = size / 2.0f;
    EmitQuad(centre.x - half.x, centre.y - half.y, centre.x + half.x, centre.y + half.y);
}

void DrawSquare(float x, float y, float side) {
    float half = side / 2.0f;
    EmitQuad(x - half, y - half, x + half, y + half);
}

void DrawNumber(int value, Vec2f position, Vec2f size) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    // Short enough to stay inside the string itself: no allocation per digit.
    std::string imageName = "0-9/?.png";
    for (int i = 0; text[i] != '\0'; ++i) {
        imageName[4] = text[i];
        GetTexture(imageName)->Bind(0);
        DrawQuad(position + Vec2f(static_cast<float>(i) * size.x, 0.0f), size);
    }
}

float RandomFraction() {
    return static_cast<float>(std::rand() % 1000 / 1000.0);
}

/*
 * Prepares the GL state and image files the GL tests draw with, and compares the pixels they read
 * back. Digit images are written to a folder and then loaded over the cached textures, both from
 * one character list. Loading uses the working folder, so write the files and enter their folder
 * first.
 */
#include "tests/gl/gl_helpers.h"

#include <GL/glew.h>

#include <cstdlib>

#include "render/image_decoder.h"
#include "render/texture.h"
#include "render/texture_load.h"
#include "tests/support/files.h"

std::string EnterFreshDir() {
    std::string dir = TempDir();
    EnterDir(dir);
    return dir;
}

void ResetPlayfield() {
    glViewport(0, 0, 1024, 768);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // glOrtho multiplies the current matrix, so without the identity before it each call would
    // stack on the last projection.
    glOrtho(0, 1024, 0, 768, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_CUBE_MAP);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
}

Rgba ReadBack(int x, int y) {
    // glGetError clears what it reports, so an error left by the drawing is not blamed on the
    // read.
    EXPECT_EQ(GL_NO_ERROR, glGetError()) << "before reading " << x << "," << y;
    Rgba p = ReadPixel(x, y);
    EXPECT_EQ(GL_NO_ERROR, glGetError()) << "reading " << x << "," << y;
    return p;
}

::testing::AssertionResult NearColour(Rgba got, Rgba want) {
    auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
    if (near(got.r, want.r) && near(got.g, want.g) && near(got.b, want.b)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << "), want ("
           << int(want.r) << ", " << int(want.g) << ", " << int(want.b) << ")";
}

Rgba DigitColour(char c) {
    if (c == '-') return Rgba{255, 255, 255, 255};
    int d = c - '0';
    // '0' gives (20, 240, 180) and '9' gives (227, 33, 60); neighbouring digits differ by 23 in
    // red, far over NearColour's 2.
    return Rgba{std::uint8_t(20 + 23 * d), std::uint8_t(240 - 23 * d), std::uint8_t(d % 2 ? 60 : 180), 255};
}

namespace {
const std::string kDigitCharacters = "-0123456789";
}

void WriteDigitImages(const std::string& dir) {
    for (char c : kDigitCharacters) WriteFile(dir + "/data/0-9/" + c + ".png", SolidPng(4, 8, DigitColour(c)));
}

void LoadImagesAfresh(const std::vector<std::string>& names) {
    for (const std::string& name : names) LoadTextureWith(DevilImages(), *GetTexture(name), name, GL_TEXTURE_2D, true);
}

void LoadDigitImagesAfresh() {
    std::vector<std::string> names;
    // The std::string is needed: adding a char to a bare literal would move a pointer, not append.
    for (char c : kDigitCharacters) names.push_back(std::string("0-9/") + c + ".png");
    LoadImagesAfresh(names);
}

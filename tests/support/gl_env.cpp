/*
 * Gives a test binary one SDL window and GL context for all its tests: main registers the
 * environment, whose SetUp opens the window before the first test and whose TearDown shuts SDL
 * down after the last.
 */
#include "tests/support/gl_env.h"

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include "core/display.h"
#include "core/window_mode.h"

namespace {

class GlEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        DrawStraightIntoWindow();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        ASSERT_NE(SDL_SetVideoMode(1024, 768, 32, SDL_OPENGL), nullptr) << SDL_GetError();
        // GLEW finds its functions through the current context, so this has to follow
        // SDL_SetVideoMode.
        ASSERT_EQ(glewInit(), static_cast<GLenum>(GLEW_OK));
        ResizeWindow(1024, 768);
    }
    void TearDown() override {
        SDL_Quit();
    }
};

}  // namespace

Rgba ReadPixel(int x, int y) {
    Rgba p{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
    return p;
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new GlEnvironment);
    return RUN_ALL_TESTS();
}

// The window frame buffer and the bind stack.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>

#include "app/shell.h"
#include "render/framebuffer.h"
#include "tests/gl/gl_helpers.h"

namespace {

using Viewport = std::array<GLint, 4>;

Viewport CurrentViewport() {
    Viewport v{};
    glGetIntegerv(GL_VIEWPORT, v.data());
    return v;
}

float DepthAt(int x, int y) {
    // Depth values lie between 0 and 1, so -1 remains recognisable if the read fails.
    float depth = -1;
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth;
}

class FrameBufferTest : public testing::Test {
protected:
    void TearDown() override {
        // The global stack holds pointers, and some tests bind frame buffers that are local
        // variables. If a failed assertion ends a test before its Unbind, those pointers would
        // outlive their objects.
        gFrameBufferStack.clear();
        ResizeWindow(1024, 768);
        ResetPlayfield();
    }
};

}  // namespace

TEST_F(FrameBufferTest, StartsWhiteTransparentClearingOnBind) {
    vorn::cDirectFrameBuffer fb(640, 480, GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(fb.GetClearColor().r, 1.0f);
    EXPECT_EQ(fb.GetClearColor().g, 1.0f);
    EXPECT_EQ(fb.GetClearColor().b, 1.0f);
    EXPECT_EQ(fb.GetClearColor().a, 0.0f);
    EXPECT_EQ(fb.GetSize().x, 640.0f);
    EXPECT_EQ(fb.GetSize().y, 480.0f);
    EXPECT_EQ(fb.GetClearMask(), GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(fb.GetClearOnBind());
    EXPECT_EQ(gFrameBuffer.GetClearMask(), GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

TEST_F(FrameBufferTest, BindAfterResizeSetsViewportAndClearsColourAndDepth) {
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    // Without a depth buffer the depth check below would prove nothing.
    ASSERT_GT(depthBits, 0);

    ResizeWindow(800, 500);
    // Leave colour and depth at other values first.
    glClearColor(1, 1, 1, 1);
    glClearDepth(0.25);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Back to 1 before Bind, whose clear uses the current clear depth. The buffer itself still
    // holds 0.25, so reading 1 afterwards proves that Bind cleared it.
    glClearDepth(1.0);

    gFrameBuffer.SetClearColor(Color4f{0.2f, 0.4f, 0.6f, 0.0f});
    gFrameBuffer.Bind();
    EXPECT_EQ(CurrentViewport(), (Viewport{0, 0, 800, 500}));
    // 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153.
    EXPECT_TRUE(NearColour(ReadBack(10, 10), Rgba{51, 102, 153, 0}));
    EXPECT_FLOAT_EQ(DepthAt(10, 10), 1.0f);
    ASSERT_EQ(gFrameBufferStack.size(), 1u);
    EXPECT_EQ(gFrameBufferStack.back(), &gFrameBuffer);

    gFrameBuffer.Unbind();
    EXPECT_TRUE(gFrameBufferStack.empty());
    // With nothing underneath, Unbind leaves the viewport as it was.
    EXPECT_EQ(CurrentViewport(), (Viewport{0, 0, 800, 500}));
}

TEST_F(FrameBufferTest, FractionalSizesAreTruncated) {
    gFrameBuffer.SetSize(Vec2f(800.7f, 600.9f));
    gFrameBuffer.Bind();
    // Rounding would give 801 by 601 instead.
    EXPECT_EQ(CurrentViewport(), (Viewport{0, 0, 800, 600}));
    gFrameBuffer.Unbind();
}

TEST_F(FrameBufferTest, UnbindGivesTheViewportBackToTheOneUnderneath) {
    // The two sizes differ, so the viewport alone tells which buffer is in effect.
    vorn::cDirectFrameBuffer a(640, 480, GL_COLOR_BUFFER_BIT);
    vorn::cDirectFrameBuffer b(320, 200, GL_COLOR_BUFFER_BIT);
    a.Bind();
    b.Bind();
    EXPECT_EQ(CurrentViewport(), (Viewport{0, 0, 320, 200}));
    EXPECT_EQ(gFrameBufferStack.size(), 2u);

    b.Unbind();
    EXPECT_EQ(CurrentViewport(), (Viewport{0, 0, 640, 480}));
    // Stops the test here if the stack is empty, as back() on an empty container is undefined.
    ASSERT_EQ(gFrameBufferStack.size(), 1u);
    EXPECT_EQ(gFrameBufferStack.back(), &a);

    a.Unbind();
    EXPECT_TRUE(gFrameBufferStack.empty());
    EXPECT_EQ(CurrentViewport(), (Viewport{0, 0, 640, 480}));

    // An unpaired unbind leaves the empty stack alone.
    a.Unbind();
    EXPECT_TRUE(gFrameBufferStack.empty());
    EXPECT_EQ(GL_NO_ERROR, glGetError());
}

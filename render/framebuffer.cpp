/*
 * Binding a target pushes it on gFrameBufferStack; unbinding pops the top and restores the
 * viewport of the one below. Both flush the queued quads first, so these are drawn under the
 * viewport they were queued for.
 */
#include "render/framebuffer.h"

#include <GL/glew.h>

#include "render/draw.h"

std::deque<vorn::cFrameBuffer*> gFrameBufferStack;
vorn::cDirectFrameBuffer gFrameBuffer(800, 600, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

namespace vorn {

// size must stay declared before areaSize, which copies it.
cFrameBuffer::cFrameBuffer(int width, int height, int clearMask)
    : clearColor{1.0f, 1.0f, 1.0f, 0.0f},
      size(static_cast<float>(width), static_cast<float>(height)),
      areaAt(0, 0),
      areaSize(size),
      clearMask(clearMask),
      clearOnBind(true) {}

void cFrameBuffer::SetViewport() {
    if (Headless()) return;
    glViewport(static_cast<int>(areaAt.x), static_cast<int>(areaAt.y), static_cast<int>(areaSize.x),
               static_cast<int>(areaSize.y));
}

void cDirectFrameBuffer::Bind() {
    FlushQuads();
    if (!Headless()) {
        cFrameBuffer::SetViewport();
        glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
        // glClear ignores the viewport, so bars around the drawn area are cleared too.
        if (clearOnBind) Clear();
    }
    gFrameBufferStack.push_back(this);
}

void cDirectFrameBuffer::Unbind() {
    FlushQuads();  // the frame's last quads
    // Unpaired calls leave the stack alone rather than popping an empty one.
    if (gFrameBufferStack.empty()) return;
    // Pops the top, whichever buffer this is, so binds must nest.
    gFrameBufferStack.pop_back();
    if (!gFrameBufferStack.empty()) gFrameBufferStack.back()->SetViewport();
}

void cDirectFrameBuffer::Clear() {
    if (Headless()) return;
    glClear(clearMask);
}

}  // namespace vorn

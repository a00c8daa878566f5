// TEMPORARY: placeholders until the rendering kit lands. Delete this file then.
#include "render/caption.h"
#include "render/draw.h"
#include "render/framebuffer.h"
#include "render/texture.h"

cTexture::cTexture(bool) {}
void cTexture::Bind(int) {}
// One texture shared by every name, so the pointer is never null and stays valid between calls.
cTexture* GetTexture(const std::string&) { static cTexture t; return &t; }
void DrawQuad(Vec2f, Vec2f) {}
void DrawSquare(float, float, float) {}
void DrawNumber(int, Vec2f, Vec2f) {}
float RandomFraction() { return 0.0f; }
std::deque<sCaption> gCaptionQueue;
// The caption is dropped: gCaptionQueue does not grow here.
void QueueCaption(const std::string&, float, float) {}
void DrawCaptions() {}
namespace vorn {
// The size is held as floats, and m goes into clearMask as given.
cFrameBuffer::cFrameBuffer(int w, int h, int m) : size(float(w), float(h)), clearMask(m), clearOnBind(true) {}
void cFrameBuffer::SetViewport() {}
void cDirectFrameBuffer::Bind() {}
void cDirectFrameBuffer::Unbind() {}
void cDirectFrameBuffer::Clear() {}
}  // namespace vorn
std::deque<vorn::cFrameBuffer*> gFrameBufferStack;
vorn::cDirectFrameBuffer gFrameBuffer(800, 600, 0);

// Render targets with a bind stack; the game uses one, straight into the window.
#pragma once

#include <deque>

#include "game/vec.h"

namespace vorn {

class cFrameBuffer {
public:
    cFrameBuffer(int width, int height, int clearMask);

    virtual void Bind() = 0;
    virtual void Unbind() = 0;
    virtual void Clear() = 0;
    virtual void SetViewport();

    void SetClearColor(const Color4f& color) { clearColor = color; }
    void SetSize(const Vec2f& s) {
        size = s;
        areaAt = Vec2f(0, 0);
        areaSize = s;
    }
    // The part of the buffer drawn into, bars around it: all of it unless set.
    void SetDrawnArea(const Vec2f& at, const Vec2f& areaSize_) {
        areaAt = at;
        areaSize = areaSize_;
    }
    const Vec2f& GetDrawnAreaAt() const { return areaAt; }
    const Vec2f& GetDrawnAreaSize() const { return areaSize; }
    const Color4f& GetClearColor() const { return clearColor; }
    const Vec2f& GetSize() const { return size; }
    int GetClearMask() const { return clearMask; }
    bool GetClearOnBind() const { return clearOnBind; }

protected:
    Color4f clearColor;
    Vec2f size;
    Vec2f areaAt, areaSize;
    int clearMask;
    bool clearOnBind;
};

class cDirectFrameBuffer : public cFrameBuffer {
public:
    cDirectFrameBuffer(int width, int height, int clearMask) : cFrameBuffer(width, height, clearMask) {}
    void Bind() override;
    void Unbind() override;
    void Clear() override;
};

}  // namespace vorn

// The bound target is at the back. The pointers are not owned, so a target must outlive its entry
// here.
extern std::deque<vorn::cFrameBuffer*> gFrameBufferStack;
extern vorn::cDirectFrameBuffer gFrameBuffer;

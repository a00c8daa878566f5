#include "render/caption.h"

#include <GL/glew.h>

#include "base/constants.h"
#include "core/clock.h"
#include "render/draw.h"
#include "render/texture.h"

std::deque<sCaption> gCaptionQueue;
void (*gCaptionOverlay)(const std::string& imageName, float alpha) = nullptr;

void QueueCaption(const std::string& imageName, float duration, float delay) {
    gCaptionQueue.push_back(sCaption{imageName, duration, delay});
}

void DrawCaptions() {
    if (gCaptionQueue.empty()) return;
    sCaption& caption = gCaptionQueue.front();
    if (caption.delay > 0) {
        caption.delay -= gFrameDelta;
        return;
    }
    caption.delay = 0;
    caption.duration -= gFrameDelta;
    if (caption.duration < 0) {
        gCaptionQueue.pop_front();
        return;
    }

    GetTexture(caption.imageName)->Bind(0);
    // Opaque until the last second, then fading out; OpenGL clamps alpha to 1.
    QuadColor(1, 1, 1, caption.duration / 1000);
    // Full width, x 0 to 1024 and y -128 to 640: the lower part of the
    // playfield shifted down, in playfield units whatever the window size.
    DrawQuad(Vec2f(kArenaWidth / 2, kArenaHeight / 2 - 128), Vec2f(kArenaWidth, kArenaHeight));
    if (gCaptionOverlay != nullptr) gCaptionOverlay(caption.imageName, caption.duration / 1000);
}

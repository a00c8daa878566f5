// Full-width caption images shown one at a time over the game.
#pragma once

#include <deque>
#include <string>

struct sCaption {
    std::string imageName;
    float duration;  // ms still to show; also the opacity (x 1/1000)
    float delay;     // ms still to wait before showing
};

extern std::deque<sCaption> gCaptionQueue;

void QueueCaption(const std::string& imageName, float duration, float delay);
void DrawCaptions();

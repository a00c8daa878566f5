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
// Drawn over each caption after its picture, at its opacity: what a picture
// leaves for the game to draw (the keys the player bound). None at first.
extern void (*gCaptionOverlay)(const std::string& imageName, float alpha);
void DrawCaptions();

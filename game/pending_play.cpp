// TEMPORARY: placeholders until game play lands. Delete this file then.
#include "game/world.h"

float gFrameSeconds = 0.0f;
bool gEndCaptionShown = false;
void sGameWorld::Update() {}

// The player's master volume: '-' and '=' step it in tenths, M mutes and
// unmutes; each change shows the level for a moment and is saved at once.
#pragma once

#include "saves/settings.h"

extern sSettings gSettings;

// At start-up, once the audio runs: reads the settings (one line for each
// problem) and applies the volume.
void LoadVolume();
// Applies gSettings to the mix.
void ApplyVolume();
// The key's change, if it is one of the volume keys (SDL 1.2 key codes);
// false for every other key.
bool OnVolumeKey(int key, unsigned nowTicks);
// Saves gSettings as they are when the write runs (the board and the name
// too); nothing where they must not be written.
void KeepSettings();
// Draws the level over the playfield for a moment after a change.
void DrawVolumeLevel(unsigned nowTicks);

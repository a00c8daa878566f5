// TEMPORARY: placeholders until the audio module lands. Delete this file then.
#include "audio/audio.h"

void InitAudio() {}
void StartMusic() {}
void SetMusicMix(float) {}
void QueueRocketSound() {}
void QueuePowerUpSound() {}
void QueueNote(int) {}
void UpdateNoteQueue() {}
void UpdateRocketQueue() {}
void UpdatePowerUpQueue() {}

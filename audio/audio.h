// The game's sounds: the bank, the music cross-fade and the spaced queues.
#pragma once

void InitAudio();
void StartMusic();
void SetMusicMix(float intensity);

void QueueRocketSound();
void QueuePowerUpSound();
void QueueNote(int index);
void UpdateNoteQueue();
void UpdateRocketQueue();
void UpdatePowerUpQueue();

// The game's sounds: the bank, the music cross-fade and the spaced queues.
#pragma once

void InitAudio();
void StartMusic();
void SetMusicMix(float intensity);
// Stops every sound and closes the audio device; later audio calls do nothing.
void ShutdownAudio();

void QueueRocketSound();
void QueuePowerUpSound();
void QueueNote(int index);
void UpdateNoteQueue();
void UpdateRocketQueue();
void UpdatePowerUpQueue();

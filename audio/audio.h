// The game's sounds: the bank, the music cross-fade and the spaced queues.
#pragma once

void InitAudio();
void StartMusic();
void SetMusicMix(float intensity);
// The paused game keeps its music at half volume; the mix itself is kept.
void SetMusicHalved(bool halved);
// The player's volume, 0 to 1, over the whole mix.
void SetMasterVolume(float volume);
// Stops and closes the audio device and forgets every sound and channel, so
// that the device's thread no longer runs when the process ends. Later calls
// into the audio module do nothing.
void ShutDownAudio();

void QueueRocketSound();
void QueuePowerUpSound();
void QueueNote(int index);
void UpdateNoteQueue();
void UpdateRocketQueue();
void UpdatePowerUpQueue();

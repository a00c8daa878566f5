// The game's sounds: the bank, the music cross-fade and the spaced queues.
#pragma once

#include <atomic>

// Opens the device and the music streams and makes the samples' handles; the
// samples play once DecodeSoundBank has decoded them, and are skipped before.
void InitAudio();
// Decodes the samples of the bank, in the order InitAudio names them; safe on
// a thread of its own, and stops between files once *stop is set.
void DecodeSoundBank(const std::atomic<bool>* stop = nullptr);
void StartMusic();
void SetMusicMix(float intensity);
// The paused game keeps its music at half volume; the mix itself is kept.
void SetMusicHalved(bool halved);
// The player's volume, 0 to 1, over the whole mix.
void SetMasterVolume(float volume);
// The music's and the effects' own levels under it, 0 to 1 (1 each at first).
void SetMusicAndEffectsLevels(float music, float effects);
// Stops and closes the audio device and forgets every sound and channel, so
// that the device's thread no longer runs when the process ends. Later calls
// into the audio module do nothing.
void ShutDownAudio();

// While silenced (a demo) the effects and notes are not queued; the music plays on.
void SilenceEffects(bool silenced);
bool EffectsSilenced();
void QueueRocketSound();
void QueuePowerUpSound();
void QueueNote(int index);
void UpdateNoteQueue();
void UpdateRocketQueue();
void UpdatePowerUpQueue();

// The per-frame driver and the frame clock.
#pragma once

extern int gFrameDelta;       // ms, duration of the last frame
extern int gElapsedMs;        // ms since the main loop began
extern float gMusicIntensity; // 0..1, follows the attached dot count

void RunFrame();
// RunFrame with the tick count given, for a clock of the caller's own (fixed frame steps).
void RunFrameAt(unsigned nowTicks);
void UpdateWorld();

// Steps of RunFrame, callable on their own.
void StepMusicIntensity(int attachedDotsInUse);
void AdvanceFrameClock(unsigned nowTicks);
// Forgets the previous tick count, so the next AdvanceFrameClock starts afresh.
void ResetFrameClock();

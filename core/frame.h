// The per-frame driver and the frame clock.
#pragma once

#include "core/clock.h"

extern float gMusicIntensity; // 0..1, follows the attached dot count

void RunFrame();
// RunFrame with the tick count it measures the frame by.
void RunFrame(unsigned nowTicks);
void UpdateWorld();

// Steps of RunFrame, callable on their own (BeginPlayfieldFrame: core/display.h).
void StepMusicIntensity(int attachedDotsInUse);
void AdvanceFrameClock(unsigned nowTicks);
// Forgets the previous tick count, so the next AdvanceFrameClock starts afresh.
void ResetFrameClock();
// A frame that does not count: the clock stands still and the next frame is
// measured from nowTicks, so a pause leaves no gap in the delta.
void HoldFrameClock(unsigned nowTicks);
// In the pass whose input starts play from the splash screen (the click or the
// pad's button), before that frame runs: the game's clock starts there, at 0,
// and that frame counts only a frame's least step, so however long the splash screen, the
// records or the demo lasted, every game has its whole timeline. A replay
// keeps the clock as this left it and never calls this: one recorded before
// the clock started here plays on from the time it kept. True when it started.
bool StartPlayClock(unsigned nowTicks);

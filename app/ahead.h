// Start-up work done beside the window's opening and after the first frame
// rather than before it: the first frame's large images, and the sound bank's
// samples.
#pragma once

// Decodes the first frame's images while the window opens (core/platform.h: a
// thread on the desktop, at once in the browser); the first frame waits for
// them where it loads them. Call after the last other use of the image
// library before the first frame (the window icon). Once a run: later calls
// do nothing.
void StartLoadingImagesAhead();
// Decodes the sound bank's samples once the first frame is presented, so that
// they take no time from it; a sample asked for before it is decoded is
// skipped, never waited for.
void StartLoadingSoundsAhead();
// Stops what is still running and waits for it; before the process ends.
void StopLoadingAhead();

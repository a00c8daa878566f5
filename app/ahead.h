// Start-up work done beside the window's opening rather than before the first
// frame: the first frame's large images and the sound bank's samples.
#pragma once

// Starts it (app/platform.h: a thread on the desktop, at once in the browser).
// The images are waited for where the first frame loads them; the samples
// never are: one asked for before it is decoded is skipped.
void StartLoadingAhead();
// Stops what is still running and waits for it; before the process ends.
void StopLoadingAhead();

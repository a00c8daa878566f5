// Pausing: P, losing the input focus or being minimised, or the platform
// (a hidden browser tab). While paused nothing of the game runs: the clock
// stands still and the frozen picture is drawn again with the "paused" panel.
#pragma once

extern bool gPaused;

// The one way in and out of the pause. The splash screen is never paused: it
// waits for its click anyway.
void SetPaused(bool paused);
// P: pauses, or resumes a paused game.
void TogglePause();
// An SDL active event: losing the input focus or being minimised pauses;
// getting them back does not resume.
void OnActiveEvent(bool gained, unsigned state);

// One pass of the frame driver, pausable: a normal frame while playing (the
// frame in which the pause begins is still played, and kept as the picture);
// a paused frame after that.
void RunPausableFrame(unsigned nowTicks);

// A replay's viewer pauses apart from the recorded game: the picture presented
// last is kept (call once it is drawn, before the swap), then each paused
// frame shows it with the panel, touching nothing of the game.
void KeepFrozenPicture();
void DrawPausedFrame(unsigned nowTicks);
// Watching is over: the picture it kept is no part of the game's next pause.
void ForgetFrozenPicture();

// The paused panel says what Escape does where it shows: quits the game (in
// play, and watching with --replay), or goes back (watching from the records).
void SetPausedEscapeGoesBack(bool back);

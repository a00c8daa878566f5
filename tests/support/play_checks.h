// Checks on a running game that several end-to-end tests make, and ways of
// bringing it to where they look.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/game_process.h"

// Mean change of the remaining-time display between two screenshots of a
// 1024 by 768 window: the display stands at playfield (464, 460) onwards, in
// digits 32 by 64.
double TimeDisplayChange(const Image& a, const Image& b);

// Two screenshots apart: while playing the time display changes; while not
// (paused, or play never started) the picture holds, the time display included.
void ExpectPlaying(GameProcess& game, bool playing, const char* when,
                   std::chrono::milliseconds apart = std::chrono::milliseconds(2500));

// Waits until the paused panel of play shows, by its own pixels (at any
// window size): true once it does. Polled, since a
// loaded machine may take seconds to see the pause and draw it.
bool WaitForPausedPanel(GameProcess& game, std::chrono::milliseconds longest = std::chrono::seconds(30));

// Escape, as a player quits: the game must end by itself within wait, with
// status 0. The wait is long: quitting saves the player's files, flushed to
// disk, which a machine busy writing may take many seconds over.
void QuitGame(GameProcess& game, std::chrono::milliseconds wait = std::chrono::seconds(60));

// The distinctive pixels of a caption image of the built game, where it shows in the window.
std::vector<CaptionPixel> CaptionImage(const std::string& image);

// Waits until the game has drawn its splash screen and it holds still (its
// first frames may be long in coming on a loaded machine): true once it does.
bool WaitForSplash(GameProcess& game, std::chrono::milliseconds longest = std::chrono::seconds(30));

// Clicks the splash screen away in the corner, where no enemy comes, and waits
// for play to show: clicks again until the time display changes twice running
// (the first picture of the splash screen changes it once).
void StartPlay(GameProcess& game);

// Holds the button and sweeps the aim over the arena row by row, checking the
// output after every move, until it shows text (up to a minute of sweeps). Once it
// does, the button stays down for holdAfter before it is let go. Rows above
// firstRow are left out.
bool SweepUntil(GameProcess& game, const std::string& text, std::chrono::milliseconds holdAfter, int firstRow = 0);

// Holds a control (press) until the game's own picture shows what it should
// (shown), then lets go (release); shown is asked of a fresh screenshot over
// and over, for at most longest. True when it was shown. The game moves by its
// own clock in the frames it gets: a loaded machine gives it fewer frames, so
// the test waits for the motion, not for a length of wall time.
bool HoldUntilShown(GameProcess& game, const std::function<void()>& press, const std::function<void()>& release,
                    const std::function<bool(const Image&)>& shown, std::chrono::milliseconds longest);

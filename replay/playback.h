// Playing a recorded game back: watched (paced, shown, with sound) or checked
// (as fast as possible, unseen). A frame's recorded input takes the place of
// the devices' and its recorded duration that of the clock, so the world goes
// exactly as it went; the digests recorded along the way tell whether it did.
// Reading and accepting the file: replay/replay_accept.h; in a window:
// replay/replay_window.h.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "saves/check_record.h"
#include "saves/replay_file.h"

// Playing a loaded replay frame by frame: BeginReplay puts the game where the
// click found it (the replay must outlive the playing); each StepReplay plays
// one recorded frame and compares the world's digest where the record has one.
enum class eReplayStep { kGoing, kEnded, kDiverged };
// digests, when given, gets a line "digest F HHHHHHHHHHHHHHHH" at every
// recorded digest the playing passes: the frame after which it is taken and
// the world's digest there, 16 lowercase hex digits.
void BeginReplay(const sReplay& replay, std::ostream* digests = nullptr);
eReplayStep StepReplay();
// The recorded time of the frames played so far.
long long ReplayPlayedMs();
// The recorded step of the frame StepReplay plays next; -1 at the end.
int NextReplayDelta();
// Where the course of the playing goes (nullptr: nowhere): a point after
// every frame, its time counted from the click.
struct sCourse;
void NoteCourseTo(sCourse* course);
// Where the playing stopped: the result line of a replay played to its end,
// and the process's exit status: 0 when it ran to its end with every digest
// equal, 1 when it diverged (or a check stopped short of its end).
int EndOfReplay(eReplayStep step, bool check);

// The check with nothing shown or heard, on any machine: no display, window,
// GL, sound device or SDL; no image or sound decoded; the player's files only
// read. bytes are the replay file's, name names it in a refusal line. Prints
// what a check in a window prints (the game's lines on standard output, the
// result line last) and, with digests, the digest lines there. The exit
// status: 0 the same game to its end, 1 diverged, 2 refused.
int CheckReplay(const std::string& name, const std::string& bytes, std::ostream* digests = nullptr,
                sCourse* course = nullptr);
// Where a check's verdict is kept as it is found (nullptr: nowhere): the
// result's figures, where it diverged or why it was refused, and the opening:
// the world's digest once its clock has run kOpeningMs of play past the click
// (or after the last frame of a shorter game). Frames, their encoding and the
// file's own digests play no part in the opening: a world board knows a run by it.
constexpr int kOpeningMs = 30000;
void KeepCheckIn(sCheckRecord* record);
// Where what the world did goes (nullptr: nowhere): after each whole second of
// play past the click, "TOTAL,DOTS,LEVEL,X,Y" and a space: the game's total,
// the attached dots, the level (from 0) and the ship's cell on a grid of
// 128-unit squares (0 to 7, 0 to 5). Only played time counts (held paused
// frames add none); frames, their encoding, the pointer and the file's own
// digests play no part in it: a world board knows a run by its play through
// it (the check's result file holds it as "play=...").
constexpr int kPlayCellSize = 128;
void KeepPlayIn(std::string* play);
// The start of a check: the start-up lines, the world set up, nothing shown.
void StartUpUnseen();

// The records' second page: the world board the player sends to, read in the
// background and drawn from the game's own letters. Its top ten, the player's
// rank with the names around it, the player's latest runs and their state,
// for all time, this week and today.
#pragma once

struct sPadState;
struct sReplay;

// The page is shown: a read of the chosen period begins (the view never
// waits for it), and the runs still in the local queue are counted.
void OpenWorldView();
// A key (SDL 1.2 code) while the page shows; the pad's buttons on the frame
// they go down. True when the view took it.
bool WorldViewKey(int sym);
bool WorldViewPad(const sPadState& pad, const sPadState& was);
// The pointer moved or clicked over the page: a row under it is chosen, and a
// click watches it.
void WorldViewPointer(bool clicked);
// Takes a read once it is done, with its line on standard output; a world
// run's replay that came is kept to be watched or says why not.
void UpdateWorldView();
// The world run whose replay came in the last UpdateWorldView, once, with its
// rank on the board: the records watch it. nullptr when none came.
const sReplay* TakeWorldRunToWatch(int& rank);
void DrawWorldView();

// The playfield frame begun with the backdrop and the records' panel, blending on.
void DrawRecordsPanel();
// A name is being typed in the page: every key goes to it (NoteWorldTyping,
// from the key events: the key as PlatformKeyIndex gives it, Shift and the character the key typed, 0 for
// none), none to the game's other keys.
bool WorldViewTyping();
void NoteWorldTyping(int sym, bool shift, char32_t typed);

// The records' two tabs, at the top of either page; the one the pointer is
// on: 0 the records, 1 the world, -1 neither.
void DrawRecordsTabs(bool world);
int TabUnderPointer();

// What the desktop and the web build do differently. Each build links one
// side of this seam: app/platform_desktop.cpp with app/platform_desktop_window.cpp,
// or app/platform_web.cpp.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// The seam's parts that the mixer and the texture loader call are declared
// beside them: PlatformOpenOgg and PlatformAudioDeviceFrames in
// audio/ogg_decoder.h, PlatformImages in render/image_decoder.h.

struct sPadState;
struct sWorldAsk;
struct sStartAsk;
struct sStartAnswer;
struct sWorldPage;

// The keyboard state indexed by SDL 1.2 key codes, and its length.
const std::uint8_t* PlatformKeyState(int* count);
// The index in PlatformKeyState of the key a key event names by its symbol;
// -1 for a key the state does not hold.
int PlatformKeyIndex(int sym);
// The character a key event typed (SDL's unicode, while it is on); 0 for a
// key that types none.
char32_t PlatformTypedCharacter(int sym, unsigned unicode);
// Before SDL starts: asks for pads in the standard controller layout, unless
// the player chose otherwise.
void PlatformPreparePads();
// After SDL starts: takes the first pad present, if there is one.
void PlatformOpenPad();
// This frame's state of the pad; all released when there is none, or it went away.
void PlatformReadPad(sPadState& pad);
// Start-up work that need not hold up the first frame: on the desktop a thread
// of its own runs it; the browser, which has no threads here, runs it at once.
// PlatformStopAside asks every such work to stop (it reads stop) and waits for
// it; none starts after that.
void PlatformRunAside(void (*work)(const std::atomic<bool>& stop));
void PlatformStopAside();
// A recorded game's course, as the game's own check of its replay finds it
// (saves/course.h text), for a ghost or a curve; never inside a frame. The
// desktop runs the check in a process of its own, waited for on a thread of
// its own, which calls found; the page runs it in a Web Worker (an instance of
// the game with memory of its own) and calls found between frames. ok is false
// when the replay does not check out, or no check could run. The ticket is the
// caller's, given back to tell an answer from an older question's.
using CourseFound = void (*)(unsigned ticket, bool ok, const std::string& course);
void PlatformFindCourse(const std::string& replayPath, unsigned ticket, CourseFound found);
// Writes the player's files (scores, replays, settings) with write. The
// desktop calls it at once: its files are on disk. The web build runs it
// later, as one step that no other tab of the game interleaves with: it loads
// what the other tabs stored, calls write and stores the result. A write still
// waiting is not queued twice; it reads the game's state when it runs.
void PlatformSavePlayerFiles(void (*write)());
// Call after SDL_Init and before the window opens (SDL takes the icon then):
// the window's title and icon. A missing or broken icon file leaves the window
// without one.
void PlatformSetWindowIdentity();
// Before the window opens: one buffer swap per display refresh, so that the
// frame rate follows the display. A driver that refuses changes nothing.
void PlatformAskForDisplayPacing();
// Tells this run of the game from others running at the same time (it names
// the rows of the score table): the process id on the desktop; a number drawn
// once per page in the browser, whose pages all have the same process id.
long PlatformRunNumber();
// The world board. The desktop keeps each finished game in a queue among the
// player's files and sends the queue from a thread of its own, never from the
// main loop; the page's script keeps the queue in the browser's storage and
// sends it to the board that served the page.
// Start is false (with a line) when nothing can be sent.
bool PlatformBoardStart(const std::string& board);
// startToken: the board's start the game was played from, "" for none.
void PlatformBoardQueue(const std::string& runId, const std::string& name, const std::string& replay,
                        const std::string& startToken);
// A start asked of the board (the day's run, or an ordinary game's token):
// the answer taken in a later pass, never waited for.
void PlatformStartAsk(const sStartAsk& ask);
bool PlatformStartTake(sStartAnswer& answer);
// Gives a send under way a moment, then stops: what is unsent stays queued.
void PlatformBoardStop();
// How a player sets a board here, for the world view that has none.
const char* PlatformNoBoardHint();
// The board's words on the last run it refused ("NAME: why"), "" once a later
// run was taken.
std::string PlatformBoardRefusal();
// The world view's reads from the board: on the desktop a thread of their
// own asks, the main loop takes the page once done; the page fetches them
// between frames. Neither waits. Stop ends a read under way.
void PlatformWorldAsk(const sWorldAsk& ask);
bool PlatformWorldTake(sWorldPage& page);
void PlatformWorldStop();
// The player's secret for the identity code: read (made when missing) and
// replaced; the page keeps its own in the browser's storage.
bool PlatformBoardKey(std::string& key);
// Finished games waiting in the local queue (the page's: in its storage).
int PlatformWaitingRuns();
bool PlatformKeepBoardKey(const std::string& key);
// Whether the records and the demo play a replay whole inside one pass of the
// main loop, in a loop of their own: the desktop's can; the browser's frames
// must return to it, so there a replay plays a step in each pass.
bool PlatformPlaysReplayInOnePass();

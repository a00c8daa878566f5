// The thread that sends the queue of finished games to the world board. The
// main loop never waits on the network: it queues a run and wakes the thread.
#pragma once

#include <iosfwd>
#include <string>

// After a try that failed, the next one comes this much later while the game runs.
constexpr int kBoardRetryMs = 30000;

// Starts sending dataFolder's queue to board under key (one sender a
// process). Lines go to log: "board: sent <id> to <URL>" for each run taken;
// "board: <URL> not reached (<reason>), the run waits"; a refused run's line.
void StartBoardSender(const std::string& board, const std::string& dataFolder, const std::string& key,
                      std::ostream& log);
// A new run is in the queue.
void WakeBoardSender();
// Gives the sender up to graceMs to finish the queue, then stops it: a send
// under way ends within about 50 ms and its run stays queued. Should the
// thread still be held up (a name lookup), it is left to end with the process.
void StopBoardSender(int graceMs);
// "NAME: the board's words" of the last run the board refused, "" once a later
// one was taken (or none was refused).
std::string BoardSenderRefusal();
// Whether the board took a run since the sender started.
bool BoardSenderSentOne();
// True while a sender runs (for tests).
bool BoardSenderRunning();

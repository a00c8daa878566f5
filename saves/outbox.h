// Finished games waiting for the world board, and what they are sent with:
// the player's name and key. All of it lives in the player's data folder and
// is written with the usual safe writes. No SDL, GL or network here.
//
//   outbox/<row id>          a run: "glowchain run 1", "name NAME", then the
//                            replay file's bytes; one sent with a board's start
//                            is "glowchain run 2" with "start TOKEN" after the name
//   outbox/refused/<row id>  a run the board (or this game) will not take,
//                            with "<row id>.reason" beside it
//   board-key.txt            "glowchain key 1", then the key in hex
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "saves/board_identity.h"
#include "saves/player_files.h"

constexpr std::size_t kBoardUrlMax = 512;
constexpr int kRunEntryVersion = 2;
constexpr int kKeyFileVersion = 1;
constexpr const char* kOutboxFolderName = "outbox";
constexpr const char* kKeyFileName = "board-key.txt";

// An http:// or https:// address without spaces or control characters, where
// nothing can hide a different request (no fragment, no user part).
bool ValidBoardUrl(const std::string& url);
// Row ids name the queue's files: digits and dashes only.
bool ValidRunId(const std::string& id);

// startToken: the board's start the game was played from (32 hex digits), "" for none.
std::string FormatRunEntry(const std::string& name, const std::string& replay, const std::string& startToken = "");
// kOk fills name and replay (and the start's token, "" for none); a cut
// header, a bad name or token or an empty or too large replay is kDamaged.
PlayerFileRead ParseRunEntry(const std::string& bytes, std::string& name, std::string& replay);
PlayerFileRead ParseRunEntry(const std::string& bytes, std::string& name, std::string& replay,
                             std::string& startToken);

// Puts a finished game into dataFolder/outbox (made when missing). False, with
// one line, when it could not be written.
bool QueueRun(const std::string& dataFolder, const std::string& id, const std::string& name,
              const std::string& replay, std::ostream& log, const std::string& startToken = "");
// The ids of the runs waiting, oldest first. Removes what writers killed
// mid-write left there.
std::vector<std::string> WaitingRuns(const std::string& dataFolder);
// Reads a waiting run. kDamaged also for one that is not a regular file or
// too large; kNewer for one of a later version, which stays for that game.
PlayerFileRead ReadWaitingRun(const std::string& dataFolder, const std::string& id, std::string& name,
                              std::string& replay);
PlayerFileRead ReadWaitingRun(const std::string& dataFolder, const std::string& id, std::string& name,
                              std::string& replay, std::string& startToken);
// The run reached the board: it leaves the queue.
void RemoveWaitingRun(const std::string& dataFolder, const std::string& id);
// The run is never to be sent: it moves to outbox/refused with its reason, so
// the player keeps it and it is not tried again.
void RefuseWaitingRun(const std::string& dataFolder, const std::string& id, const std::string& reason);
// The newest refused run's name and its reason (one printable line); false
// when there is none that can be read.
bool NewestRefusal(const std::string& dataFolder, std::string& name, std::string& reason);

// The player's key, made once from the system's random source (32 bytes) and
// kept readable by the player only. False, with one line, when there is none
// to be had (a newer file, no random source, a failed write).
bool LoadOrMakeBoardKey(const std::string& dataFolder, std::string& key, std::ostream& log);

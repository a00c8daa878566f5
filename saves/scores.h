// The score table: the ten best results, kept in "scores.txt" in the player's
// data folder. Plain text a person can read:
//
//   glowchain scores 1
//   <total> <cleared> <level> <seconds> <date> <id>
//   ...
//
// one row a line, best first: the total, levels cleared, level reached, seconds
// played, the UTC start date as 2026-12-14T13:57:50Z and the row's id (the
// start time as digits, a dash and the process id: 20261214135750-4242). Rows
// rank by total, then by levels cleared; an equal result ranks below the older.
//
// For files kept beside a row (a replay, say): name them after the row's id,
// which holds only digits and dashes. RecordScore says which rows left the
// table, so their files can go with them.
//
// No SDL or GL here: the fuzzer and the tests link this on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "saves/player_files.h"

constexpr int kScoreTableVersion = 1;
constexpr int kScoreTableRows = 10;
constexpr const char* kScoreFileName = "scores.txt";
// Ten short lines; anything much larger is not a table of ours.
constexpr std::size_t kScoreFileLimit = 16 * 1024;

struct sScoreRow {
    int total = 0;
    int cleared = 0;
    int level = 0;
    int seconds = 0;
    std::string date;  // 2026-12-14T13:57:50Z
    std::string id;    // digits and dashes, unique per game
};

using ScoreTable = std::vector<sScoreRow>;

// Reads the file's bytes. kNewer for a table of a later version (left alone),
// kDamaged for anything that is not a whole table of this version. table holds
// the rows only when the result is kOk.
PlayerFileRead ParseScoreTable(const std::string& bytes, ScoreTable& table);
std::string FormatScoreTable(const ScoreTable& table);

// True when a ranks above b.
bool RanksAbove(const sScoreRow& a, const sScoreRow& b);
// The rank (1 to 10) the result would get in the table, or 0 when it would not enter.
int RankIn(const ScoreTable& table, int total, int cleared);
// Puts row into the table at its rank and drops what falls below the tenth;
// the ids of the rows that left are appended to leftIds (row's own when it did
// not enter). Returns the rank, 0 when it did not enter.
int InsertScore(ScoreTable& table, const sScoreRow& row, std::vector<std::string>& leftIds);

// The id and date of a game started at utcSeconds (seconds since 1970) by process pid.
std::string ScoreRowId(std::int64_t utcSeconds, long pid);
std::string ScoreDate(std::int64_t utcSeconds);

// ---- The file in a folder ----------------------------------------------------
// Every problem is one line on log; nothing here stops the game.

struct sScoreFile {
    bool usable = false;  // false: no folder, a newer or unreadable table: nothing is written
    ScoreTable table;
};

// Reads folder/scores.txt for the game. A damaged table is moved aside (one
// line says where) and the game starts a new one; a newer one is left alone.
// A missing file is an empty, usable table.
sScoreFile LoadScoreFile(const std::string& folder, std::ostream& log);

struct sScoreOutcome {
    std::string id;                    // the recorded row's: a file kept beside it is named so
    int rank = 0;                      // 0: did not enter
    bool saved = false;
    std::vector<std::string> leftIds;  // rows that left the table (row's own when it did not enter)
};
// Runs once a result is saved, before the table's lock is let go: files named
// after rows change together with the table, also when two games end at once.
using WhileTableLocked = std::function<void(const sScoreOutcome&)>;
// Records one result: under the folder's lock, reads the table as it is now
// (another game may have written since we started), merges and writes it
// safely. The folder is made when missing.
sScoreOutcome RecordScore(const std::string& folder, const sScoreRow& row, std::ostream& log,
                          const WhileTableLocked& whileLocked = {});

// Prints the table for a terminal (glowchain --scores).
void PrintScoreTable(const std::string& folder, std::ostream& out);


// The records view: the ten best games and, once a game was played, the last
// one, as rows on the records panel; which row is chosen, why it cannot be
// watched, and where the pointer is over it.
#pragma once

#include <string>

#include "replay/replay_accept.h"
#include "saves/scores.h"

constexpr int kRecordRows = kScoreTableRows + 1;  // the table and the last game

struct sRecordRow {
    std::string name;  // its replay's name in the folder: the row's id, or "last"
    int rank = 0;      // 0: the last game's row
    bool known = false;  // the numbers are known: a row of the table, or the last game found in it
    bool newest = false;
    char text[6][16] = {};  // rank, total, cleared, level, seconds, date
};

struct sRecordsView {
    sRecordRow rows[kRecordRows];
    int count = 0;
    int chosen = 0;
    eRefusal refusal = eRefusal::kNone;  // why the chosen row cannot be watched
};
extern sRecordsView gRecordsView;

// The table as it is now and, once a game was played, the last game; the row
// whose replay is the last game's is the most recent game, marked.
void LoadRecordRows();
// Chooses a row (held within the rows); another row forgets the refusal.
void ChooseRecordRow(int row);
// The row under the pointer, -1 for none.
int RecordRowUnderPointer();
// The pointer on the splash screen's records label.
bool PointerOnRecordsLabel();
void DrawRecordsView(unsigned nowTicks);

// A row's date as the records show it: "2026-12-14" of "2026-12-14T13:57:50Z";
// "" when the text is not such a date.
std::string RecordsDate(const std::string& date);

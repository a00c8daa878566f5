/*
 * Loads, picks and draws the records as a table, all through the single gRecordsView. Loading
 * fills its rows from the score table and the last replay, with every number already turned into
 * text, so that drawing formats no row and reads no replay. Choosing works on row indexes, and
 * drawing and the pointer test both place rows through RowY, so the row that lights up is the row
 * the pointer finds. LoadRecordRows has to run first: until then the count is 0 and no row is
 * found or drawn.
 */
#include "records/records_view.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/constants.h"
#include "core/input.h"
#include "core/results.h"
#include "core/volume.h"
#include "io/file_in.h"
#include "render/digits.h"
#include "render/draw.h"
#include "render/framebuffer.h"
#include "render/texture.h"
#include "replay/watch_mark.h"
#include "saves/replay_file.h"
#include "saves/replay_folder.h"
#include "world_view/world_view.h"

sRecordsView gRecordsView;

namespace {

// The view's layout in playfield units (y up).
constexpr float kFirstRowY = 600, kRowStep = 44, kRowHalf = 21;
constexpr float kHeadY = 652, kTitleY = 712;
const Vec2f kDigit(18, 36);
// The first character's centre of each column: rank, total, cleared, level,
// seconds, date.
constexpr float kColumnX[6] = {100, 200, 400, 510, 610, 740};
// Only the placing of the heads reads these counts: a longer text is still drawn whole, just no
// longer centred under its head.
constexpr int kColumnChars[6] = {2, 7, 1, 1, 3, 10};
const char* const kHeads[6] = {"Head rank.png", "Head total.png", "Head cleared.png",
                               "Head level.png", "Head time.png",  "Head date.png"};

// The label that says on screen why a row cannot be watched.
const char* RefusalLabel(eRefusal refusal) {
    // Without a default, kNone and any value not listed both reach the nullptr below, and the view
    // then draws no label.
    switch (refusal) {
    case eRefusal::kNone:
        break;
    case eRefusal::kMissing:
        return "Reason missing.png";
    case eRefusal::kOtherVersion:
        return "Reason version.png";
    case eRefusal::kOtherLevels:
        return "Reason levels.png";
    case eRefusal::kDamaged:
        return "Reason damaged.png";
    }
    return nullptr;
}

// A replay's bytes from the folder; empty when it cannot be read.
std::string ReadReplayBytes(const std::string& name) {
    std::string path, bytes;
    // The path must be found before the read can use it. After either failure the bytes are
    // emptied, so that whatever a failed read left is not compared as a replay.
    if (!ReplayFilePath(name, path) || !ReadFileWithin(path, kReplayFileLimit, bytes)) bytes.clear();
    return bytes;
}

// The last game's replay as bytes (empty when it cannot be read); false when
// there is no such file: no game was played here yet.
bool ReadLastReplay(std::string& bytes) {
    std::string path;
    return ReplayFilePath("last", path) && ReadFileIn(path, kReplayFileLimit, bytes) != FileInResult::kMissing;
}

// The order must match kHeads and kColumnX, as drawing uses one column index for all three. A text
// longer than 15 characters is cut; a date has 10 or none.
void FillRowText(sRecordRow& out, const sScoreRow& row, int rank) {
    std::snprintf(out.text[0], sizeof out.text[0], "%d", rank);
    std::snprintf(out.text[1], sizeof out.text[1], "%d", row.total);
    std::snprintf(out.text[2], sizeof out.text[2], "%d", row.cleared);
    std::snprintf(out.text[3], sizeof out.text[3], "%d", row.level);
    std::snprintf(out.text[4], sizeof out.text[4], "%d", row.seconds);
    std::snprintf(out.text[5], sizeof out.text[5], "%s", RecordsDate(row.date).c_str());
    out.known = true;
}

// Rows go down from 600 by 44 each, y pointing up: row 10 lies at 600 - 440 = 160.
float RowY(int i) { return kFirstRowY - kRowStep * static_cast<float>(i); }

// The first character is centred on the column's x, so the middle of n characters lies (n - 1) / 2
// widths further right: for the date, 740 + 18 * 9 / 2 = 821.
float ColumnMiddle(int column) {
    return kColumnX[column] + kDigit.x * (static_cast<float>(kColumnChars[column]) - 1) * 0.5f;
}

}  // namespace

void LoadRecordRows() {
    sRecordsView& v = gRecordsView;
    const ScoreTable table = CurrentTable();
    std::string last;
    const bool played = ReadLastReplay(last);
    v.count = 0;
    int lastRow = -1;
    // Stopping at kScoreTableRows leaves the one extra slot of kRecordRows free for the last game
    // below.
    for (std::size_t i = 0; i < table.size() && v.count < kScoreTableRows; ++i) {
        sRecordRow& row = v.rows[v.count];
        // Reset first, or a row filled by an earlier load would keep its newest mark.
        row = sRecordRow();
        row.name = table[i].id;
        row.rank = static_cast<int>(i) + 1;
        FillRowText(row, table[i], row.rank);
        // Equal bytes mean the same game. The check for empty is needed because an unreadable row
        // also gives empty bytes, and two failures would match. Once a row is found, lastRow
        // spares reading the remaining files.
        if (lastRow < 0 && !last.empty() && ReadReplayBytes(row.name) == last) {
            row.newest = true;
            lastRow = v.count;
        }
        ++v.count;
    }
    if (played) {
        sRecordRow& row = v.rows[v.count++];
        row = sRecordRow();
        row.name = "last";
        // The last game's numbers can only come from its table row; without one, known stays false
        // and the row shows as not ranked. The rank stays 0 either way, so the copied rank text is
        // not drawn.
        if (lastRow >= 0) {
            std::memcpy(row.text, v.rows[lastRow].text, sizeof row.text);
            row.known = true;
            row.newest = true;
        }
    }
    // The choice outlives a reload: with 5 rows left, 8 becomes 4. The inner max keeps the upper
    // bound at 0 when there are no rows, since std::clamp needs bounds in order.
    v.chosen = std::clamp(v.chosen, 0, std::max(v.count - 1, 0));
}

void ChooseRecordRow(int row) {
    sRecordsView& v = gRecordsView;
    // Held in range before the comparison, so a step past either end keeps the same row and its
    // refusal stays on screen.
    const int chosen = std::clamp(row, 0, std::max(v.count - 1, 0));
    if (chosen != v.chosen) v.refusal = eRefusal::kNone;
    v.chosen = chosen;
}

int RecordRowUnderPointer() {
    const float x = MouseX() * kArenaWidth, y = MouseY() * kArenaHeight;
    if (x < 24 || x > 1000) return -1;
    for (int i = 0; i < gRecordsView.count; ++i) {
        // Rows are 42 high but 44 apart, so a thin strip between two belongs to neither: y 578 is
        // below row 0 (down to 579) and above row 1 (up to 577).
        if (std::fabs(y - RowY(i)) <= kRowHalf) return i;
    }
    return -1;
}

bool PointerOnRecordsLabel() {
    const float x = MouseX() * kArenaWidth, y = MouseY() * kArenaHeight;
    return std::fabs(x - kRecordsLabelAt.x) <= kRecordsLabelSize.x / 2 &&
           std::fabs(y - kRecordsLabelAt.y) <= kRecordsLabelSize.y / 2;
}

void DrawRecordsView(unsigned nowTicks) {
    const sRecordsView& v = gRecordsView;
    DrawRecordsPanel();
    // The bar is drawn before additive blending is set, so that the texts are added on top of it.
    // Without rows, chosen is 0 but names no row.
    if (v.count > 0) {
        GetTexture("Records row.png")->Bind(0);
        DrawQuad(Vec2f(512, RowY(v.chosen)), Vec2f(968, 2 * kRowHalf));
    }

    DrawRecordsTabs(false);
    QuadBlendFunc(GL_SRC_ALPHA, GL_ONE);
    GetTexture("Label records.png")->Bind(0);
    DrawQuad(Vec2f(512, kTitleY), Vec2f(384, 96));
    for (int c = 0; c < 6; ++c) {
        GetTexture(kHeads[c])->Bind(0);
        DrawQuad(Vec2f(ColumnMiddle(c), kHeadY), Vec2f(128, 32));
    }
    for (int i = 0; i < v.count; ++i) {
        const sRecordRow& row = v.rows[i];
        const float y = RowY(i);
        if (row.newest) {
            GetTexture("Marker.png")->Bind(0);
            DrawQuad(Vec2f(44, y), Vec2f(26, 26));
        }
        // The last game has no rank: its label stands in the rank's place, clear of its total.
        if (row.rank == 0) {
            GetTexture("Label last game.png")->Bind(0);
            DrawQuad(Vec2f(111, y), Vec2f(150, 36));
        }
        if (!row.known) {
            GetTexture("Label not ranked.png")->Bind(0);
            DrawQuad(Vec2f(560, y), Vec2f(352, 44));
            continue;
        }
        // The last game skips the rank column, where its label already covers x 36 to 186.
        for (int c = row.rank == 0 ? 1 : 0; c < 6; ++c) DrawDigits(row.text[c], Vec2f(kColumnX[c], y), kDigit);
    }
    if (const char* label = RefusalLabel(v.refusal)) {
        GetTexture(label)->Bind(0);
        DrawQuad(Vec2f(512, 92), Vec2f(576, 72));
    }
    GetTexture("Records hint.png")->Bind(0);
    DrawQuad(Vec2f(512, 36), Vec2f(768, 48));
    DrawVolumeLevel(nowTicks);
    gFrameBuffer.Unbind();
}

std::string RecordsDate(const std::string& date) {
    // The length is checked first, which makes the fixed indexes up to 9 valid. Only the shape is
    // tested, not the calendar: "2026-99-99" would pass.
    if (date.size() < 10 || date[4] != '-' || date[7] != '-') return std::string();
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (date[static_cast<std::size_t>(i)] < '0' || date[static_cast<std::size_t>(i)] > '9') return std::string();
    }
    return date.substr(0, 10);
}

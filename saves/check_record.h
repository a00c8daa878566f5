// A check's verdict as the game writes it for a world board (--result FILE):
// one "key=value" a line, a kind for every outcome, so that the board learns
// what happened from data and never from the game's words. Keys it does not
// know are passed over: a newer game may say more.
#pragma once

#include <cstddef>
#include <string>

// What the check found; each kind's token is the file's (CheckKindToken).
enum class eCheckKind { kListed, kDiverged, kDamaged, kOtherVersion, kOtherLevels };

// The most of a detail's words a record holds: printable ASCII only.
constexpr std::size_t kCheckDetailLimit = 160;

struct sCheckRecord {
    eCheckKind verdict = eCheckKind::kDamaged;
    // Listed: the result line's figures.
    int level = 0;
    int cleared = 0;
    long long total = 0;
    int rank = 0;
    std::string opening;   // the world's digest after the opening, 16 lowercase hex digits; "" when not reached
    long long frame = -1;  // diverged: the frame after which the world was another (-1: not known)
    std::string detail;    // refused: the game's own words on it
};

const char* CheckKindToken(eCheckKind verdict);
// The record as lines: "verdict=listed", "level=3", ...
std::string WriteCheckRecord(const sCheckRecord& record);
// False for anything but one whole record: no verdict or an unknown one, a key
// given twice, a figure that is no whole number in its range, a listed record
// without its figures, an opening that is not 16 hex digits. A detail keeps
// only its printable ASCII, kCheckDetailLimit of it.
bool ReadCheckRecord(const std::string& text, sCheckRecord& record);

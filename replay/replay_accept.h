// Whether a replay file can be played here, and why not when it cannot. The
// answer is data: --replay prints its line, the records show a label for its
// kind, the world view both.
#pragma once

#include <string>

#include "saves/check_record.h"
#include "saves/replay_file.h"

enum class eRefusal { kNone, kMissing, kDamaged, kOtherVersion, kOtherLevels };

struct sRefusal {
    eRefusal kind = eRefusal::kNone;
    std::string detail;  // what the line says after the file's name
    bool Refused() const { return kind != eRefusal::kNone; }
};

// "replay NAME: DETAIL", on standard error.
void PrintRefusal(const std::string& name, const sRefusal& refusal);
// The refusal as a check's verdict, its kind and its words.
void NoteRefusal(const sRefusal& refusal, sCheckRecord& record);

// The file's bytes, within the size a replay can have.
sRefusal ReadReplayFile(const std::string& path, std::string& bytes);
// Decodes bytes and checks that this game, with these level files, plays them.
sRefusal AcceptReplay(const std::string& bytes, sReplay& replay);
// Both halves.
sRefusal ReadReplay(const std::string& path, sReplay& replay);
// Both, for a command line: the refusal's line and false when it cannot be
// played here (the exit status is then 2).
bool LoadReplay(const std::string& path, sReplay& replay);

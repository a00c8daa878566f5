/*
 * Turns a replay's bytes into a decoded sReplay, or into a refusal that carries a kind and the
 * words to print. The tests run in a fixed order and the first failure ends them: reading, size,
 * decoding, game version, level digest, start state. Only PrintRefusal writes output, so a caller
 * can print a refusal, store it in a check record, or both.
 */
#include "replay/replay_accept.h"

#include <iostream>
#include <utility>

#include "core/version.h"
#include "fx/particles.h"
#include "game/content_digest.h"
#include "io/file_in.h"
#include "io/printable.h"

namespace {

sRefusal Refused(eRefusal kind, std::string detail) { return sRefusal{kind, std::move(detail)}; }

}  // namespace

// Word for word: scripts and tests read this line.
void PrintRefusal(const std::string& name, const sRefusal& refusal) {
    std::cerr << "replay " << name << ": " << refusal.detail << std::endl;
}

void NoteRefusal(const sRefusal& refusal, sCheckRecord& record) {
    switch (refusal.kind) {
    case eRefusal::kOtherVersion: record.verdict = eCheckKind::kOtherVersion; break;
    case eRefusal::kOtherLevels: record.verdict = eCheckKind::kOtherLevels; break;
    // A missing file is recorded as damaged too. kNone also lands here, so call this only when
    // Refused() is true.
    case eRefusal::kNone:
    case eRefusal::kMissing:
    case eRefusal::kDamaged: record.verdict = eCheckKind::kDamaged; break;
    }
    record.detail = refusal.detail;
}

sRefusal ReadReplayFile(const std::string& path, std::string& bytes) {
    switch (ReadFileIn(path, kReplayFileLimit, bytes)) {
    case FileInResult::kOk:
        return sRefusal{};
    case FileInResult::kMissing:
        return Refused(eRefusal::kMissing, "no such file");
    case FileInResult::kNotRegular:
        return Refused(eRefusal::kDamaged, "not a regular file");
    case FileInResult::kTooLarge:
        return Refused(eRefusal::kDamaged, "damaged: far too large for a replay");
    // Leaves the switch for the return below it.
    case FileInResult::kReadError:
        break;
    }
    return Refused(eRefusal::kDamaged, "cannot be read");
}

sRefusal AcceptReplay(const std::string& bytes, sReplay& replay) {
    // Tested again because CheckReplay passes bytes that need not come from ReadReplayFile;
    // exactly kReplayFileLimit bytes still pass.
    if (bytes.size() > kReplayFileLimit) return Refused(eRefusal::kDamaged, "damaged: far too large for a replay");
    std::string why;
    // The tests below can refuse a replay that is already decoded, so use its contents only after
    // an empty refusal.
    switch (DecodeReplay(bytes, replay, why)) {
    case eReplayRead::kOk:
        break;
    case eReplayRead::kOtherFormat:
        return Refused(eRefusal::kOtherVersion, why);
    case eReplayRead::kNotReplay:
    case eReplayRead::kDamaged:
        return Refused(eRefusal::kDamaged, why);
    }
    if (replay.gameVersion != GameVersion()) {
        // The file's own text: nothing in it may steer the terminal.
        const std::string shown = PrintableAscii(replay.gameVersion, replay.gameVersion.size(), true);
        return Refused(eRefusal::kOtherVersion, "recorded by glowchain " + shown + ", this is glowchain " + GameVersion());
    }
    if (replay.contentDigest != ContentDigest()) {
        return Refused(eRefusal::kOtherLevels,
                       "recorded with other level files (the level list or a definition file differs)");
    }
    // BeginReplay restores these particles without testing their size itself.
    if (replay.startEffects.size() != ParticleStateSize()) {
        return Refused(eRefusal::kDamaged, "damaged: its start state does not fit this game");
    }
    return sRefusal{};
}

sRefusal ReadReplay(const std::string& path, sReplay& replay) {
    std::string bytes;
    const sRefusal read = ReadReplayFile(path, bytes);
    // After a failed read nothing is decoded and replay stays as the caller left it.
    return read.Refused() ? read : AcceptReplay(bytes, replay);
}

bool LoadReplay(const std::string& path, sReplay& replay) {
    const sRefusal refusal = ReadReplay(path, replay);
    if (refusal.Refused()) PrintRefusal(path, refusal);
    return !refusal.Refused();
}

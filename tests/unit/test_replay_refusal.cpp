// Why a replay cannot be played here, as the records and the world view take
// it: the kind of refusal and the words of its line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "core/version.h"
#include "fx/particles.h"
#include "game/content_digest.h"
#include "io/file_in.h"
#include "replay/replay_accept.h"
#include "saves/replay_folder.h"
#include "tests/fuzz/replay_seeds.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

// The switch has no default, so a compiler that warns about unhandled enum values can point out a
// kind added later; a value outside the list falls through to "?". Comparing these words makes a
// failed case print the kind's name.
const char* KindName(eRefusal kind) {
    switch (kind) {
    case eRefusal::kNone:
        return "none";
    case eRefusal::kMissing:
        return "missing";
    case eRefusal::kDamaged:
        return "damaged";
    case eRefusal::kOtherVersion:
        return "other version";
    case eRefusal::kOtherLevels:
        return "other levels";
    }
    return "?";
}

// One replay is fitted to this game, then each bad case departs from it or replaces it, so the
// expected refusal has a single cause.
TEST(ReplayRefusal, EachFileThatCannotBePlayedSaysWhichKindAndWhy) {
    EnterDir(GLOWCHAIN_GAME_DIR);
    sReplay fits;
    std::string why;
    ASSERT_EQ(DecodeReplay(ReplaySeeds()[1], fits, why), eReplayRead::kOk) << why;
    // The seed has to carry this game's own version, level digest and particle state size, or the
    // "good" case would be refused too. ContentDigest reads from the current folder, so EnterDir
    // comes first.
    fits.gameVersion = GameVersion();
    fits.contentDigest = ContentDigest();
    fits.startEffects.assign(ParticleStateSize(), 0.0f);
    const std::string good = EncodeReplay(fits);

    sReplay older = fits;
    older.gameVersion = "0.9.0";
    sReplay otherLevels = fits;
    otherLevels.contentDigest ^= 1;
    sReplay otherEffects = fits;
    // One float too many, added before encoding: the file agrees with its own check and only the
    // size of the start state is wrong.
    otherEffects.startEffects.push_back(0.0f);
    std::string otherFormat = good;
    // Changed in the encoded bytes with nothing recomputed, yet the case expects the version
    // refusal: the format is judged before damage is reported.
    otherFormat[17] = 2;
    std::string flipped = good;
    // XOR with a nonzero value changes the byte whatever it held, so the stored check no longer
    // matches.
    flipped[good.size() / 2] ^= 0x5a;

    const std::string dir = TempDir();
    mkdir((dir + "/a-folder").c_str(), 0700);
    const struct {
        const char* name;
        // Empty for "missing", which must not exist, and for "a-folder", which is already there as
        // a directory.
        std::string bytes;  // written unless empty
        eRefusal kind;
        const char* detail;  // the start of it
    } cases[] = {
        {"good", good, eRefusal::kNone, ""},
        {"missing", "", eRefusal::kMissing, "no such file"},
        {"a-folder", "", eRefusal::kDamaged, "not a regular file"},
        {"garbage", std::string(3000, 'Z'), eRefusal::kDamaged, "not a replay file"},
        {"flipped", flipped, eRefusal::kDamaged, "damaged: its contents do not match its own check"},
        {"huge", std::string(kReplayFileLimit + 1, 'G'), eRefusal::kDamaged, "damaged: far too large for a replay"},
        {"format", otherFormat, eRefusal::kOtherVersion, "replay format version 2, this game plays version 1"},
        {"version", EncodeReplay(older), eRefusal::kOtherVersion, "recorded by glowchain 0.9.0, this is glowchain "},
        {"levels", EncodeReplay(otherLevels), eRefusal::kOtherLevels, "recorded with other level files ("},
        {"effects", EncodeReplay(otherEffects), eRefusal::kDamaged, "damaged: its start state does not fit this game"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        if (!c.bytes.empty()) WriteFile(path, c.bytes);
        sReplay replay;
        const sRefusal refusal = ReadReplay(path, replay);
        EXPECT_STREQ(KindName(refusal.kind), KindName(c.kind));
        EXPECT_EQ(refusal.Refused(), c.kind != eRefusal::kNone);
        // Searching back from position 0 can match only at the start, so the table may leave out
        // endings that vary, such as this game's version.
        EXPECT_EQ(refusal.detail.rfind(c.detail, 0), 0u) << refusal.detail;
        if (c.kind == eRefusal::kNone) {
            EXPECT_EQ(replay.frameCount, fits.frameCount);
        }
    }
}

// A row's replay is looked for in the player's folder, never made there, and
// a name that is not a row's has no place at all.
TEST(ReplayRefusal, ARowsReplayIsFoundByItsNameOnly) {
    const std::string data = TempDir();
    const char* before = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer getenv returned; afterwards the pointer
    // serves only to tell unset from empty.
    const std::string saved = before != nullptr ? before : "";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    std::string path;
    EXPECT_TRUE(ReplayFilePath("last", path));
    EXPECT_EQ(path, data + "/glowchain/replays/last");
    EXPECT_FALSE(fs::exists(data + "/glowchain/replays"));
    for (const char* bad : {"", "../last", "a/b", ".", "last\n"}) {
        // A marker value, to show that a refused name leaves the caller's path untouched.
        path = "unchanged";
        EXPECT_FALSE(ReplayFilePath(bad, path)) << bad;
        EXPECT_EQ(path, "unchanged");
    }
    if (before != nullptr) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

TEST(ReplayRefusal, TheLevelsDigestReadsTheFilesAsTheGameDoes) {
    EnterDir(TempDir());
    WriteFile("whois.vimt", "levels:1\nfolder:lvl/:\ngoal:42\n");
    // Taken while the level folder has no enemy file, as the baseline for the oversized one.
    const std::uint64_t missing = ContentDigest();
    // Too large for the game, which takes it for a missing file: so does the digest.
    WriteFile("lvl/enemy.vimt", std::string(kTextFileLimit + 1, '1'));
    EXPECT_EQ(ContentDigest(), missing);
    // The limit is inclusive: exactly kTextFileLimit bytes are still read, one more is not.
    WriteFile("lvl/enemy.vimt", std::string(kTextFileLimit, '1'));
    const std::uint64_t largest = ContentDigest();
    EXPECT_NE(largest, missing);
    // Same length, other bytes: the digest must follow the contents, not just the size.
    WriteFile("lvl/enemy.vimt", std::string(kTextFileLimit, '2'));
    EXPECT_NE(ContentDigest(), largest);
}

}  // namespace

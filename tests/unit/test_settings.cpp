// The settings: their format, bad values, and the file a later version wrote.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "saves/settings.h"
#include "tests/support/files.h"

namespace {

TEST(Settings, ReadWriteAndBadValues) {
    sSettings s;
    EXPECT_EQ(s.volume, 10);
    EXPECT_FALSE(s.muted);
    s.volume = 3;
    s.muted = true;
    EXPECT_EQ(FormatSettings(s), "glowchain settings 1\nvolume 3\nmuted yes\n");
    sSettings back;
    ASSERT_EQ(ParseSettings(FormatSettings(s), back), PlayerFileRead::kOk);
    EXPECT_EQ(back.volume, 3);
    EXPECT_TRUE(back.muted);
    EXPECT_FLOAT_EQ(MasterVolume(back), 0.0f);
    back.muted = false;
    EXPECT_FLOAT_EQ(MasterVolume(back), 0.3f);

    // Names this version does not know are skipped.
    sSettings other;
    EXPECT_EQ(ParseSettings("glowchain settings 1\nvolume 10\ngamma 2\n", other), PlayerFileRead::kOk);
    EXPECT_EQ(other.volume, 10);
    for (const char* bad : {"", "glowchain settings 1\nvolume 11\n", "glowchain settings 1\nvolume -1\n",
                            "glowchain settings 1\nvolume\n", "glowchain settings 1\nmuted maybe\n",
                            "glowchain settings 1\nvolume 5"}) {
        sSettings keep;
        keep.volume = 4;
        EXPECT_EQ(ParseSettings(bad, keep), PlayerFileRead::kDamaged) << bad;
        EXPECT_EQ(keep.volume, 4) << bad;
    }
    EXPECT_EQ(ParseSettings("glowchain settings 2\nvolume 11\n", other), PlayerFileRead::kNewer);

    // The demo is on unless the file turns it off; only "off" is written.
    EXPECT_TRUE(other.demo);
    sSettings noDemo;
    ASSERT_EQ(ParseSettings("glowchain settings 1\ndemo no\n", noDemo), PlayerFileRead::kOk);
    EXPECT_FALSE(noDemo.demo);
    EXPECT_EQ(FormatSettings(noDemo), "glowchain settings 1\nvolume 10\nmuted no\ndemo no\n");
    ASSERT_EQ(ParseSettings("glowchain settings 1\ndemo yes\n", noDemo), PlayerFileRead::kOk);
    EXPECT_TRUE(noDemo.demo);
    EXPECT_EQ(ParseSettings("glowchain settings 1\ndemo off\n", noDemo), PlayerFileRead::kDamaged);
}

TEST(Settings, SavedAndLoadedFromTheFolder) {
    const std::string folder = TempDir() + "/config/glowchain";
    std::ostringstream log;
    bool usable = false;
    EXPECT_EQ(LoadSettingsFile(folder, usable, log).volume, 10);
    EXPECT_TRUE(usable);
    sSettings s;
    s.volume = 6;
    ASSERT_TRUE(SaveSettingsFile(folder, s, log));
    EXPECT_EQ(LoadSettingsFile(folder, usable, log).volume, 6);
    WriteFile(folder + "/settings.txt", "volume 99\n");
    EXPECT_EQ(LoadSettingsFile(folder, usable, log).volume, 10);
    EXPECT_TRUE(usable);
    EXPECT_NE(log.str().find("settings: " + folder + "/settings.txt was damaged"), std::string::npos) << log.str();
    // Moved aside, not yet rewritten; the lock stays.
    const std::vector<std::string> entries = FolderNames(folder);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].rfind("settings.txt.damaged-", 0), 0u) << entries[0];
    EXPECT_EQ(entries[1], "settings.txt.lock");
}

// A save goes over the file as it is then: another game, maybe of a later
// version, may have written it since this one started.
TEST(Settings, ASaveKeepsWhatALaterVersionWrote) {
    const std::string folder = TempDir() + "/config/glowchain";
    const std::string path = folder + "/settings.txt";
    std::ostringstream log;
    sSettings s;
    s.volume = 4;
    // Names this version does not know are kept, in their order.
    WriteFile(path, "glowchain settings 1\nvolume 9\ngamma 2.2\nmuted yes\nlanguage eo\n");
    ASSERT_TRUE(SaveSettingsFile(folder, s, log));
    EXPECT_EQ(ReadWholeFile(path), "glowchain settings 1\nvolume 4\nmuted no\ngamma 2.2\nlanguage eo\n");
    // A file of a newer version is left as it is, and the save says so.
    const std::string newer = "glowchain settings 2\nvolume 3\n";
    WriteFile(path, newer);
    EXPECT_FALSE(SaveSettingsFile(folder, s, log));
    EXPECT_EQ(ReadWholeFile(path), newer);
    EXPECT_NE(log.str().find("settings: " + path), std::string::npos) << log.str();
    // What a game killed while saving left beside it goes.
    WriteFile(path, "glowchain settings 1\nvolume 9\n");
    WriteFile(path + ".new-31337", "glowchain sett");
    ASSERT_TRUE(SaveSettingsFile(folder, s, log));
    EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"settings.txt", "settings.txt.lock"}));
}

}  // namespace

// Texture names and files: extensions, case-insensitive lookup, random fractions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/random.h"
#include "render/draw.h"
#include "render/file_lookup.h"
#include "render/texture.h"
#include "tests/support/files.h"

// The search for the dot does not stop at a folder separator, so a dot in a folder name counts
// when the file has none: "data\folder.v2\file" gives "V2\FILE".
TEST(GetExtension, TextAfterTheLastDotInCapitals) {
    const struct {
        const char* path;
        const char* extension;
    } cases[] = {
        {"data\\Backdrop.png", "PNG"},
        {"a.b.dds", "DDS"},
        {"sky.Cub", "CUB"},
        {"noextension", ""},
        {"trailing.", ""},
        {"", ""},
        {"data\\folder.v2\\file", "V2\\FILE"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetExtension(c.path), c.extension) << c.path;
}

// Every length around the word-wise compare's, a difference at either end and
// in the middle (the two words overlap there for shorter names).
TEST(SameTextureName, EqualExactlyWhenEveryCharacterIs) {
    for (std::size_t n = 0; n <= 20; ++n) {
        const std::string name(n, 'a');
        EXPECT_TRUE(SameTextureName(name, std::string(n, 'a'))) << n;
        EXPECT_FALSE(SameTextureName(name, std::string(n + 1, 'a'))) << n;
        // At length 0, n - 1 wraps to a huge index, so the break below has to come before
        // other[at] is touched. At length 1 all three positions are 0.
        for (std::size_t at : {std::size_t{0}, n / 2, n - 1}) {
            if (n == 0) break;
            std::string other = name;
            other[at] = 'b';
            EXPECT_FALSE(SameTextureName(name, other)) << n << " at " << at;
        }
    }
    EXPECT_TRUE(SameTextureName("ShieldDot.png", std::string("ShieldDot.png")));
    EXPECT_FALSE(SameTextureName("ShieldDot.png", "shieldDot.png"));  // case counts: a name as asked
}

// Gives each test a fresh folder with names in mixed case. The two Twin files differ only in case,
// so the fixture needs a file system that tells them apart.
class FindFileTest : public testing::Test {
protected:
    void SetUp() override {
        dir = TempDir();
        // The files below have relative names, so the folder must be entered before they are
        // written.
        EnterDir(dir);
        for (const char* file : {"data/Backdrop.png", "data/0-9/Percent.png", "data/Twin.png",
                                 "data/TWIN.png", "Levels/One/enemy.vimt"}) {
            WriteFile(file, "x");
        }
    }
    std::string dir;
};

// The answer carries the spelling on disk, with backslashes turned into "/" and doubled separators
// made one, while "." and ".." parts stay as they were given.
TEST_F(FindFileTest, MatchesEveryPartIgnoringCase) {
    const struct {
        const char* path;
        const char* found;
    } cases[] = {
        {"data\\BACKDROP.PNG", "data/Backdrop.png"},
        {"DATA/0-9/PERCENT.PNG", "data/0-9/Percent.png"},
        {"data\\0-9/percent.png", "data/0-9/Percent.png"},
        {"levels\\ONE\\Enemy.VIMT", "Levels/One/enemy.vimt"},
        {"data//backdrop.png", "data/Backdrop.png"},
        {"./Data/backdrop.png", "./data/Backdrop.png"},
        {"data/0-9/../backdrop.png", "data/0-9/../Backdrop.png"},
        // An exact match wins over other spellings.
        {"data\\Twin.png", "data/Twin.png"},
        {"data\\TWIN.png", "data/TWIN.png"},
        // What cannot be found is kept as given, with "/" between the parts.
        {"data\\Missing\\Backdrop.png", "data/Missing/Backdrop.png"},
        {"nothing", "nothing"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FindFileIgnoringCase(c.path), c.found) << c.path;
}

// The folder's own path has to come back unchanged; just the parts after it are given in the wrong
// case.
TEST_F(FindFileTest, AbsolutePaths) {
    EXPECT_EQ(FindFileIgnoringCase(dir + "/DATA\\backdrop.PNG"), dir + "/data/Backdrop.png");
}

// The first lookup fails while the folder lacks the file. A listing or a failed answer kept from
// it and reused unchecked would make the second lookup fail too.
TEST_F(FindFileTest, SeesFilesAddedAfterTheFolderWasListed) {
    EXPECT_EQ(FindFileIgnoringCase("data\\LATE.PNG"), "data/LATE.PNG");
    WriteFile("data/Late.png", "x");
    EXPECT_EQ(FindFileIgnoringCase("data\\LATE.PNG"), "data/Late.png");
}

TEST(RandomFraction, ThousandthsFromRand) {
    // The expected numbers are drawn before SeedRandom starts the same sequence again. Each
    // fraction must use exactly one draw: a draw ending in 567 gives 0.567, and an extra draw
    // would shift all that follow.
    std::srand(12345);
    int expected[200];
    for (int& e : expected) e = std::rand() % 1000;
    SeedRandom(12345);
    for (int e : expected) EXPECT_FLOAT_EQ(RandomFraction(), static_cast<float>(e / 1000.0));
    for (int i = 0; i < 5000; ++i) {
        float f = RandomFraction();
        ASSERT_GE(f, 0.0f);
        // The largest remainder is 999, so a fraction never reaches 1.
        ASSERT_LE(f, 0.999f);
    }
}

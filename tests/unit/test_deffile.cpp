/*
 * Writes small definition files into a temporary level folder, lets the game's records load them
 * and compares the fields with the text. The fixture and the records share gLevelFolder, which has
 * to be set before a load because a record is given only the bare file name. Entries are matched
 * by position, so the labels in these texts are free wording. Timers are checked by seeding the
 * game's generator and repeating the draw with std::rand, which makes the order of seeding,
 * constructing and loading matter. The last test uses no folder and holds ReadNumber against plain
 * stream extraction.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "base/random.h"
#include "game/labels.h"
#include "game/objects.h"
#include "game/world.h"
#include "tests/support/files.h"

namespace {

// Each test works in a fresh folder of its own, used as the level folder.
class DefinitionFile : public testing::Test {
protected:
    void SetUp() override {
        // The folder is a prefix put straight before a file name, so it has to end in a slash.
        dir = TempDir() + "/";
        gLevelFolder = dir;
    }
    // The folder is a global that outlives the test; left set, it would lead later tests to this
    // one's files.
    void TearDown() override { gLevelFolder.clear(); }
    // Goes by dir and not by gLevelFolder, so it still writes to the test's own folder after a
    // test has pointed the game elsewhere.
    void Write(const std::string& name, const std::string& text) { WriteFile(dir + name, text); }

    std::string dir;
};

// The rand() value drawn after seeding with seed, skipping skip values.
int RandAfter(unsigned seed, int skip = 0) {
    // Starts the sequence over on each call, so skip counts from the seed: 0 gives the first
    // value, 1 the second. Values drawn by the game should be stored before this is called, as it
    // reseeds std::rand.
    std::srand(seed);
    for (int i = 0; i < skip; ++i) std::rand();
    return std::rand();
}

TEST_F(DefinitionFile, EachRecordReadsItsEntriesInOrder) {
    Write("playa.vimt", "size:40\nradius:12.5\ntexture:ship.png:\nmax speed:300\n"
                        "decel:150.5\naccel:900\nlaunch step:120\n");
    sPlayer player;
    player.Load("playa.vimt");
    EXPECT_EQ(player.size, 40.0f);
    EXPECT_EQ(player.radius, 12.5f);
    EXPECT_EQ(player.texture, "ship.png");
    EXPECT_EQ(player.maxSpeed, 300.0f);
    EXPECT_EQ(player.deceleration, 150.5f);
    EXPECT_EQ(player.acceleration, 900.0f);
    EXPECT_EQ(player.launchDelayStep, 120);
    EXPECT_EQ(player.fileName, "playa.vimt");

    // The aim reads the base part only; later entries change nothing.
    Write("playaim.vimt", "size:20\nradius:4\ntexture:aim.png:\nselect:9\n");
    sPlayerAim aim;
    aim.Load("playaim.vimt");
    EXPECT_EQ(aim.size, 20.0f);
    EXPECT_EQ(aim.radius, 4.0f);
    EXPECT_EQ(aim.texture, "aim.png");
    // The file's fourth entry would have given 9 if the aim read past its base part.
    EXPECT_EQ(aim.selectCount, 0);

    // The colour textures come in the order 2, 1, 3, and the digit size is two numbers under a
    // single label. Swapping entries here would fill the wrong fields without any error.
    Write("enemy.vimt", "size:30\nradius:10\ntexture:en.png:\nmarker:mark.png:\nspeed:2.5\n"
                        "fire min:1000\nfire range:500\nburst min:4\nburst range:3\n"
                        "c2:green.png:\nc1:red.png:\nc3:blue.png:\ndigits:8 12\n");
    sEnemy enemy;
    // Seeded after the enemy is built, because building one already draws a timer. The first load
    // therefore takes the first value after the seed and the second load the next one.
    SeedRandom(11);
    enemy.Load("enemy.vimt");
    int firstTimer = enemy.fireTimer;
    enemy.Load("enemy.vimt");  // every load draws again
    EXPECT_EQ(firstTimer, 1000 + RandAfter(11) % 500);
    EXPECT_EQ(enemy.fireTimer, 1000 + RandAfter(11, 1) % 500);
    EXPECT_EQ(enemy.texture, "en.png");
    EXPECT_EQ(enemy.markerTexture, "mark.png");
    EXPECT_EQ(enemy.speed, 2.5f);
    EXPECT_EQ(enemy.fireIntervalMin, 1000);
    EXPECT_EQ(enemy.fireIntervalRange, 500);
    EXPECT_EQ(enemy.burstMin, 4);
    EXPECT_EQ(enemy.burstRange, 3);
    EXPECT_EQ(enemy.colorTexture2, "green.png");
    EXPECT_EQ(enemy.colorTexture1, "red.png");
    EXPECT_EQ(enemy.colorTexture3, "blue.png");
    EXPECT_EQ(enemy.digitSize.x, 8.0f);
    EXPECT_EQ(enemy.digitSize.y, 12.0f);
    EXPECT_TRUE(enemy.inUse);  // not a file field
    EXPECT_EQ(enemy.missileIndex, -1);

    Write("enProj.vimt", "size:6\nradius:3\ntexture:dot.png:\nspeed:220\n"
                         "c2:dg.png:\nc1:dr.png:\nc3:db.png:\n");
    sDangerDot dot;
    dot.Load("enProj.vimt");
    EXPECT_EQ(dot.size, 6.0f);
    EXPECT_EQ(dot.speed, 220.0f);
    EXPECT_EQ(dot.colorTexture2, "dg.png");
    EXPECT_EQ(dot.colorTexture1, "dr.png");
    EXPECT_EQ(dot.colorTexture3, "db.png");
    EXPECT_FALSE(dot.inUse);

    Write("spawn.vimt", "size:50\nradius:25\ntexture:sp.png:\nc2:sg.png:\nc1:sr.png:\n"
                        "c3:sb.png:\nwave min:7000\nwave range:900\nsize min:2\n"
                        "size range:5\norbit speed:0.001\norbit radius:250\n");
    // Here the seed comes before the spawn is built, so construction uses up the first value and
    // the load draws the second. That is why the timer below is checked with one value skipped.
    SeedRandom(5);
    sDangerSpawn spawn;
    spawn.Load("spawn.vimt");
    EXPECT_EQ(spawn.colorTexture2, "sg.png");
    EXPECT_EQ(spawn.colorTexture1, "sr.png");
    EXPECT_EQ(spawn.colorTexture3, "sb.png");
    EXPECT_EQ(spawn.waveIntervalMin, 7000);
    EXPECT_EQ(spawn.waveIntervalRange, 900);
    EXPECT_EQ(spawn.waveSizeMin, 2);
    EXPECT_EQ(spawn.waveSizeRange, 5);
    EXPECT_EQ(spawn.orbitSpeed, 0.001f);
    EXPECT_EQ(spawn.orbitRadius, 250.0f);
    EXPECT_EQ(spawn.waveTimer, 7000 + RandAfter(5, 1) % 900);
    EXPECT_EQ(spawn.color, 0);

    Write("atDot.vimt", "size:8\nradius:2\ntexture:at.png:\ndelay step:15\ngrow step:0.02\n");
    sAttachedDot at;
    at.Load("atDot.vimt");
    EXPECT_EQ(at.texture, "at.png");
    EXPECT_EQ(at.growDelayStep, 15);
    EXPECT_EQ(at.growStep, 0.02f);

    Write("playaProj.vimt", "size:10\nradius:5\ntexture:pr.png:\nstart:100\nmax:800\naccel:400\n");
    sPlayerProjectiles proj;
    proj.Load("playaProj.vimt");
    EXPECT_EQ(proj.startSpeed, 100.0f);
    EXPECT_EQ(proj.maxSpeed, 800.0f);
    EXPECT_EQ(proj.acceleration, 400.0f);
    EXPECT_EQ(proj.targetIndex, -1);
    // Whatever the file holds, a load puts the object at 500, 500.
    const sGameObj* all[] = {&player, &aim, &enemy, &dot, &spawn, &at, &proj};
    for (const sGameObj* obj : all) {
        EXPECT_EQ(obj->pos.x, 500.0f);
        EXPECT_EQ(obj->pos.y, 500.0f);
    }
}

TEST_F(DefinitionFile, BasePartFollowsTheLabelAndValueConvention) {
    const struct {
        const char* what;
        const char* text;
        float size, radius;
        const char* texture;
    } cases[] = {
        {"plain", "size:10\nradius:5\ntexture:a.png:\n", 10, 5, "a.png"},
        {"space after the colon", "size:10\nradius:5\ntexture: a.png:\n", 10, 5, " a.png"},
        {"unclosed texture swallows the next entry", "size:10\nradius:5\ntexture:a.png\nnext:b.png:\n",
         10, 5, "a.png\nnext"},
        {"label over a line break", "si\nze:10\nra\ndius:5\ntex\n\nture:a.png:", 10, 5, "a.png"},
        {"empty labels", ":10\n:5\n:a.png:", 10, 5, "a.png"},
        {"numbers on the next line", "size:\n   10\nradius:\n\t5\ntexture:a.png:", 10, 5, "a.png"},
        {"number stops at the first foreign character", "size:10px\nradius:5.5.5\ntexture:a.png:",
         10, 5.5f, "a.png"},
        {"bad number keeps its field and stops the file", "size:ten\nradius:5\ntexture:a.png:",
         -1, -1, "old"},
        {"bad second number", "size:10\nradius:\ntexture:a.png:", 10, -1, "old"},
        {"number too large for a float", "size:1e99\nradius:5\ntexture:a.png:", -1, -1, "old"},
        {"texture running into the end of the file", "size:10\nradius:5\ntexture:a.png", 10, 5, "a.png"},
        {"file ending right after the texture label", "size:10\nradius:5\ntexture:", 10, 5, ""},
        {"empty file", "", -1, -1, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write("playaim.vimt", c.text);
        sPlayerAim aim;
        // Values that no case has in its file, so a field that was never reached can be told from
        // one that was read. A file ending right after the texture label gives an empty texture,
        // while one that stops earlier leaves "old".
        aim.size = -1;
        aim.radius = -1;
        aim.texture = "old";
        aim.pos = Vec2f(1, 2);
        aim.Load("playaim.vimt");
        EXPECT_EQ(aim.size, c.size);
        EXPECT_EQ(aim.radius, c.radius);
        EXPECT_EQ(aim.texture, c.texture);
        EXPECT_EQ(aim.pos.x, 500.0f);
        EXPECT_EQ(aim.pos.y, 500.0f);
    }
}

TEST_F(DefinitionFile, MissingFileKeepsValuesButSetsNameAndPosition) {
    std::srand(21);
    // The timer an enemy draws when it is built: 2000 to 3999. It is worked out first, from the
    // same seed the game's generator is then given.
    int constructionTimer = 2000 + std::rand() % 2000;
    SeedRandom(21);
    sEnemy enemy;
    enemy.pos = Vec2f(3, 4);
    enemy.Load("enemy.vimt");
    EXPECT_EQ(enemy.fireTimer, constructionTimer);
    EXPECT_EQ(enemy.fileName, "enemy.vimt");
    EXPECT_EQ(enemy.texture, "");
    EXPECT_EQ(enemy.pos.x, 500.0f);
    EXPECT_EQ(enemy.pos.y, 500.0f);
    // Nothing was read, so nothing was drawn.
    int next = GameRand();
    // Construction took the one value skipped here; a draw by the failed load would have moved the
    // game one further.
    EXPECT_EQ(next, RandAfter(21, 1));
}

TEST_F(DefinitionFile, ShipFileEndingInsideItsBasePartStopsTheShip) {
    // What counts is whether the stream is still good after the base part. An unclosed texture
    // runs into the end of the file and a bad radius fails the stream, so both zero the three
    // speeds. With the closing colon present the stream is still good, and a later failure keeps
    // the old values, as does a file that cannot be opened.
    const struct {
        const char* what;
        const char* text;  // nullptr: no file
        bool zeroed;
    } cases[] = {
        {"texture not closed", "size:1\nradius:2\ntexture:ship.png", true},
        {"bad radius", "size:1\nradius:x\ntexture:ship.png:", true},
        {"ends right after the base part", "size:1\nradius:2\ntexture:ship.png:", false},
        {"bad own entry", "size:1\nradius:2\ntexture:ship.png:\nmax:fast\n", false},
        {"no file", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one folder, so without this the last case would load the file left by
        // the one before it.
        std::remove((dir + "playa.vimt").c_str());
        if (c.text != nullptr) Write("playa.vimt", c.text);
        sPlayer player;
        player.maxSpeed = 7;
        player.deceleration = 8;
        player.acceleration = 9;
        player.launchDelayStep = 10;
        player.Load("playa.vimt");
        EXPECT_EQ(player.maxSpeed, c.zeroed ? 0.0f : 7.0f);
        EXPECT_EQ(player.deceleration, c.zeroed ? 0.0f : 8.0f);
        EXPECT_EQ(player.acceleration, c.zeroed ? 0.0f : 9.0f);
        // The launch step is not among the zeroed fields and keeps its value in each case.
        EXPECT_EQ(player.launchDelayStep, 10);
    }
}

TEST_F(DefinitionFile, TimerDrawsWithWhateverRangeTheReaderReached) {
    // The enemy's file fails at its speed: the draw still happens, with the
    // values the fields held before.
    Write("enemy.vimt", "size:30\nradius:10\ntexture:en.png:\nmarker:m.png:\nspeed:quick\n");
    sEnemy enemy;
    // These stand in the fields when reading stops at the speed, so the timer must land between
    // 100 and 109.
    enemy.fireIntervalMin = 100;
    enemy.fireIntervalRange = 10;
    SeedRandom(3);
    enemy.Load("enemy.vimt");
    EXPECT_EQ(enemy.fireTimer, 100 + RandAfter(3) % 10);
    EXPECT_EQ(enemy.markerTexture, "m.png");
    EXPECT_EQ(enemy.speed, 0.0f);

    // A file that ends right after its wave range still draws the spawn's timer.
    Write("spawn.vimt", "size:50\nradius:25\ntexture:sp.png:\nc2:a:\nc1:b:\nc3:c:\n"
                        "wave min:6500\nwave range:300\n");
    sDangerSpawn spawn;
    SeedRandom(4);
    spawn.Load("spawn.vimt");
    EXPECT_EQ(spawn.waveTimer, 6500 + RandAfter(4) % 300);
}

TEST_F(DefinitionFile, RangeOfZeroOrLessAddsNothingAndDrawsNothing) {
    const struct {
        int minimum, range, timer;
    } cases[] = {
        {1500, 0, 1500},
        {1500, -20, 1500},
        {INT_MAX, 1000, 1000000000},   // held instead of overflowing
        {INT_MIN, 0, -1000000000},     // and safe to count down
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        // The same two entries go into both files, at the place where each record expects its
        // interval minimum and range.
        std::string numbers = "min:" + std::to_string(c.minimum) + "\nrange:" + std::to_string(c.range);
        Write("enemy.vimt", "size:1\nradius:1\ntexture:e:\nmarker:m:\nspeed:1\n" + numbers +
                                "\nburst:1\nburst range:1\n");
        Write("spawn.vimt", "size:1\nradius:1\ntexture:s:\nc2:a:\nc1:b:\nc3:c:\n" + numbers +
                                "\nsize:1\nsize range:1\norbit:1\nradius:1\n");
        sEnemy enemy;
        sDangerSpawn spawn;
        // Both records exist by now, so their construction draws are not counted and only the two
        // loads can use values after this seed.
        SeedRandom(9);
        enemy.Load("enemy.vimt");
        spawn.Load("spawn.vimt");
        EXPECT_EQ(enemy.fireTimer, c.timer);
        EXPECT_EQ(spawn.waveTimer, c.timer);
        // Ranges that are positive consumed exactly one value each.
        int next = GameRand();
        // With a range of 1000 the enemy and the spawn draw once each, so two values are skipped.
        // With 0 or -20 the next value is still the first after the seed.
        EXPECT_EQ(next, RandAfter(9, c.range > 0 ? 2 : 0));
    }
}

TEST_F(DefinitionFile, ReloadReadsTheSameNameFromTheCurrentFolder) {
    std::string other = TempDir() + "/";
    Write("atDot.vimt", "size:8\nradius:2\ntexture:first.png:\nstep:15\ngrow:0.5\n");
    WriteFile(other + "atDot.vimt", "size:9\nradius:3\ntexture:second.png:\nstep:30\n");
    sAttachedDot dot;
    dot.Load("atDot.vimt");
    dot.pos = Vec2f(1, 1);
    // Reload takes the remembered bare name and joins it with the folder set now, not the one used
    // for the first load.
    gLevelFolder = other;
    dot.Reload();
    EXPECT_EQ(dot.fileName, "atDot.vimt");
    EXPECT_EQ(dot.size, 9.0f);
    EXPECT_EQ(dot.texture, "second.png");
    EXPECT_EQ(dot.growDelayStep, 30);
    EXPECT_EQ(dot.growStep, 0.5f);  // not in the new file: kept
    EXPECT_EQ(dot.pos.x, 500.0f);

    // A failed load still remembers its name for the next reload.
    sAttachedDot late;
    // A fresh folder without this file, so the load finds nothing to read.
    gLevelFolder = TempDir() + "/";
    late.Load("atDot.vimt");
    gLevelFolder = other;
    late.Reload();
    EXPECT_EQ(late.texture, "second.png");
}

}  // namespace

// Numbers are read by our own scanning with the desktop library's results (the
// web build's library would take hex and read other values): the same value,
// or the target untouched, and the stream left in the same state at the same
// place, as the desktop's stream reading, for every kind of text.
TEST(DefinitionNumbers, ReadAsTheDesktopStreamDoes) {
    const char* const texts[] = {
        "42", "  -7x", "+3", "-", "+", "", "   ", "0x1p3", "0X10", "1e5", "1e", "1e+", "1E-3q", ".5", "5.", ".",
        ".e5", "e5", "2.5e2:next", "0.06\n", "inf", "nan", "-0", "007", "1e999", "-1e999", "1e-50", "1e-999",
        "99999999999", "-2147483648", "2147483647", "2147483648", "3.4028235e38", "1.5.5", "--1", "12abc",
        "0.1000000000000000055511151231257827", "1.00000005960464477539062", "123456789012345678901234567890",
    };
    for (const char* text : texts) {
        for (bool real : {false, true}) {
            std::istringstream mine(text), theirs(text);
            // No text in the list reads as 11, so a target still at 11 was left untouched. Only
            // one pair is read in each round; the other stays equal at 11.
            float mineF = 11.0f, theirsF = 11.0f;
            int mineI = 11, theirsI = 11;
            if (real) {
                ReadNumber(mine, mineF);
                // Extraction goes into a separate variable because a failing one may store zero or
                // a limit there. Copying only on success gives the expected result of a target
                // left alone.
                float v{};
                if (theirs >> v) theirsF = v;
            } else {
                ReadNumber(mine, mineI);
                int v{};
                if (theirs >> v) theirsI = v;
            }
            EXPECT_EQ(mineF, theirsF) << '"' << text << '"';
            EXPECT_EQ(mineI, theirsI) << '"' << text << '"';
            EXPECT_EQ(mine.rdstate(), theirs.rdstate()) << '"' << text << "\" " << (real ? "real" : "integer");
            // The states are compared first, since clearing wipes them. Clearing is needed because
            // tellg gives -1 on a failed stream, which would hide where each one stopped.
            mine.clear();
            theirs.clear();
            EXPECT_EQ(mine.tellg(), theirs.tellg()) << '"' << text << "\" " << (real ? "real" : "integer");
        }
    }
}

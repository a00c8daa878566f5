/*
 * Checks how a game world is built from a level list and a folder of definition files, and how it
 * is reloaded later in play. Each test writes its files into a fresh working folder, with a number
 * in the sizes and texture names, so a loaded object shows which folder it came from. Setup reads
 * the list, picks the first folder and fills the pools, while ReloadAll reads the definitions
 * again and keeps the progress made. The tests share the globals gLevelFolder and gWorld, so the
 * fixture clears the first and the digest test puts the second back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/random.h"
#include "game/world_digest.h"
#include "game/world.h"
#include "tests/support/bad_files.h"
#include "tests/support/files.h"

namespace {

// A complete set of definition files; tag marks sizes and texture names.
void WriteTaggedLevel(const std::string& folder, int tag) {
    // The tag serves as number and as text: tag 2 gives the ship an acceleration of 2 and the
    // texture "ship2".
    std::string t = std::to_string(tag);
    std::string base = "size:" + t + "\nradius:" + t + "\n";
    LevelFiles level;
    level.player = base + "texture:ship" + t + ":\nmax:300\ndecel:100\naccel:" + t + "\nstep:50\n";
    level.aim = base + "texture:aim" + t + ":\n";
    level.enemy = base + "texture:enemy" + t + ":\nmarker:mark:\nspeed:2\n"
                         "fire min:1000\nfire range:700\nburst:3\nburst range:2\n"
                         "c2:eg" + t + ":\nc1:er" + t + ":\nc3:eb" + t + ":\ndigits:8 8\n";
    level.enemyShot = base + "texture:dot" + t + ":\nspeed:200\nc2:dg:\nc1:dr:\nc3:db:\n";
    // This text has size and radius lines twice, first with the tag from base, later with the
    // fixed 2 and 200, so keep the lines in their order.
    level.spawn = base + "texture:spawn" + t + ":\nc2:sg" + t + ":\nc1:sr" + t +
                  ":\nc3:sb" + t + ":\nwave:6000\nwave range:500\n"
                  "size:2\nsize range:3\norbit:0.5\nradius:200\n";
    level.attachedDot = base + "texture:at" + t + ":\nstep:10\ngrow:0.1\n";
    level.playerShot = base + "texture:proj" + t + ":\nstart:50\nmax:900\naccel:300\n";
    WriteLevel(folder, level);
}

// Runs in a fresh working folder and puts the old one back afterwards.
class World : public testing::Test {
protected:
    // The old folder is noted before the new one is entered, since TearDown has to return to it.
    // gLevelFolder is a global, and a folder left by an earlier test would send relative loads to
    // the wrong place.
    void SetUp() override {
        char buffer[4096];
        ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
        saved = buffer;
        dir = TempDir();
        EnterDir(dir);
        gLevelFolder.clear();
    }
    void TearDown() override {
        EnterDir(saved);
        gLevelFolder.clear();
    }

    std::string saved, dir;
};

template <typename T>
void ExpectPool(const std::vector<T>& pool, size_t size, int inUse, const char* texture) {
    // A failed ASSERT leaves just this helper and the calling test goes on; it is here so that the
    // loop does not run over a pool of the wrong size. The counter and the flags are checked
    // separately because they are stored separately and could disagree.
    ASSERT_EQ(pool.size(), size);
    EXPECT_EQ(inUse, 0);
    for (const T& obj : pool) {
        EXPECT_FALSE(obj.inUse);
        EXPECT_EQ(obj.texture, texture);
    }
}

// The four pools at full size, all out of play, holding the files marked tag.
void ExpectEmptyPools(const sGameWorld& w, int tag) {
    std::string t = std::to_string(tag);
    ExpectPool(w.enemies, kEnemyPoolSize, w.enemiesInUse, ("enemy" + t).c_str());
    ExpectPool(w.projectiles, kProjectilePoolSize, w.projectilesInUse, ("proj" + t).c_str());
    ExpectPool(w.dangerDots, kDangerDotPoolSize, w.dangerDotsInUse, ("dot" + t).c_str());
    ExpectPool(w.attachedDots, kAttachedDotPoolSize, w.attachedDotsInUse, ("at" + t).c_str());
}

TEST_F(World, SetupReadsTheLevelListAndFillsEveryPool) {
    WriteFile("whois.vimt", "levels:2\nfirst:one/:\ngoal:500\nsecond:two/:\ngoal:1200\n");
    WriteTaggedLevel("one/", 1);
    WriteTaggedLevel("two/", 2);
    sGameWorld world;
    // The world is made dirty first, so the zeros checked below must come from Setup and not from
    // the constructor.
    world.score = 77;
    world.levelIndex = 3;
    world.transitionFade = 0.5f;
    world.levelTransition = true;
    world.Setup("whois.vimt");

    EXPECT_EQ(world.levelFolders, (std::vector<std::string>{"one/", "two/"}));
    EXPECT_EQ(world.levelGoals, (std::vector<int>{500, 1200}));
    EXPECT_EQ(gLevelFolder, "one/");
    EXPECT_TRUE(world.showSplash);
    EXPECT_EQ(world.noteIndex, 1);
    EXPECT_EQ(world.levelIndex, 0);
    EXPECT_EQ(world.score, 0);
    EXPECT_FALSE(world.levelTransition);
    EXPECT_EQ(world.transitionFade, 0.0f);

    EXPECT_EQ(world.player.texture, "ship1");
    EXPECT_EQ(world.player.acceleration, 1.0f);
    // No definition file written here holds a position, so the 500 comes from the code.
    EXPECT_EQ(world.player.pos.x, 500.0f);
    EXPECT_EQ(world.aim.texture, "aim1");

    ExpectEmptyPools(world, 1);

    // Every enemy carries the one timer its template drew.
    int timer = world.enemies[0].fireTimer;
    // The file gives a minimum of 1000 and a range of 700, so the timer lies from 1000 to 1699.
    EXPECT_GE(timer, 1000);
    EXPECT_LT(timer, 1700);
    for (const sEnemy& e : world.enemies) {
        EXPECT_EQ(e.fireTimer, timer);
        EXPECT_EQ(e.markerTexture, "mark");
        EXPECT_GE(e.pos.x, 0.0f);
        EXPECT_LT(e.pos.x, 1000.0f);
        EXPECT_LT(e.pos.y, 600.0f);
    }
    for (const sAttachedDot& d : world.attachedDots) {
        EXPECT_LT(d.pos.x, 1024.0f);
        EXPECT_LT(d.pos.y, 768.0f);
    }

    ASSERT_EQ(world.spawns.size(), static_cast<size_t>(kSpawnCount));
    // Spawn i has colour i + 1 and starts with the texture of that colour's number: c1 is "sr1",
    // c2 "sg1" and c3 "sb1", although the file lists c2 first.
    const char* spawnTextures[] = {"sr1", "sg1", "sb1"};
    for (int i = 0; i < kSpawnCount; ++i) {
        EXPECT_EQ(world.spawns[i].color, i + 1);
        EXPECT_EQ(world.spawns[i].texture, spawnTextures[i]);
        EXPECT_EQ(world.spawns[i].waveTimer, world.spawns[0].waveTimer);
    }
}

TEST_F(World, RandomPositionsDrawYBeforeX) {
    // The empty folder name makes the level's files load from the working folder itself.
    WriteFile("whois.vimt", "levels:1\nfolder::\ngoal:10\n");
    WriteTaggedLevel("", 1);
    const unsigned seed = 1234;
    std::srand(seed);
    // The raw sequence is recorded first, then SeedRandom starts it again for Setup. The 400 draws
    // must cover everything up to the last projectile, two for each enemy and projectile after
    // start; larger pools may need a longer record.
    std::vector<int> draws(400);
    for (int& d : draws) d = std::rand();
    SeedRandom(seed);
    sGameWorld world;
    world.Setup("whois.vimt");

    // Find where the enemies' positions begin in the random sequence.
    auto at = [&](int j, const Vec2f& p, int w, int h) {
        // The first draw of a pair gives y and the next gives x: draws of 1234 and 5678 would
        // place an enemy at x 678, y 34.
        return p.y == static_cast<float>(draws[j] % h) && p.x == static_cast<float>(draws[j + 1] % w);
    };
    int start = -1;
    // Setup may draw other numbers before the enemies, so their start is searched for and not
    // fixed. A chance match would be exposed by the pairs checked after it.
    for (int j = 0; j + 1 < 200 && start < 0; ++j)
        if (at(j, world.enemies[0].pos, 1000, 600)) start = j;
    ASSERT_GE(start, 0);
    // Enemies then projectiles take consecutive pairs (their files draw nothing else).
    for (int i = 0; i < kEnemyPoolSize; ++i)
        EXPECT_TRUE(at(start + 2 * i, world.enemies[i].pos, 1000, 600)) << i;
    for (int i = 0; i < kProjectilePoolSize; ++i)
        EXPECT_TRUE(at(start + 2 * (kEnemyPoolSize + i), world.projectiles[i].pos, 1000, 600)) << i;
}

TEST_F(World, ShortOrHugeLevelListRepeatsItsLastEntry) {
    WriteFile("short.vimt", "levels:3\nfolder:a/:\ngoal:100\n");
    sGameWorld world;
    world.Setup("short.vimt");
    EXPECT_EQ(world.levelFolders, (std::vector<std::string>{"a/", "a/", "a/"}));
    // Folders and goals are padded differently: a missing folder repeats the last one read, a
    // missing goal is 0.
    EXPECT_EQ(world.levelGoals, (std::vector<int>{100, 0, 0}));

    // An absurd count in a short file pads only up to a thousand levels.
    WriteFile("huge.vimt", "levels:2000000000\nfolder:b/:\ngoal:5\n");
    // The same world is set up again, so Setup has to replace the lists of the call before and not
    // add to them.
    world.Setup("huge.vimt");
    ASSERT_EQ(world.levelFolders.size(), 1000u);
    ASSERT_EQ(world.levelGoals.size(), 1000u);
    EXPECT_EQ(world.levelGoals[0], 5);
    EXPECT_EQ(world.levelGoals[999], 0);
    EXPECT_EQ(world.levelFolders[999], "b/");

    // Entries the file really holds are all read, however many.
    std::string text = "levels:1200\n";
    // 1200 entries are more than the thousand that padding stops at, which shows that the limit
    // does not cut real entries. The labels "f" and "g" differ from those in the other lists, so
    // the text before the colon is free.
    for (int i = 0; i < 1200; ++i) text += "f:l" + std::to_string(i) + "/:\ng:" + std::to_string(i) + "\n";
    WriteFile("long.vimt", text);
    world.Setup("long.vimt");
    ASSERT_EQ(world.levelGoals.size(), 1200u);
    EXPECT_EQ(world.levelGoals[1199], 1199);
    EXPECT_EQ(world.levelFolders[1199], "l1199/");
}

TEST_F(World, NoLevelsStillSetsUpFromTheWorkingFolder) {
    // The ship can be "ship3" only if the definitions were read from the working folder, which is
    // where an empty gLevelFolder leads.
    WriteTaggedLevel("", 3);
    const struct {
        const char* what;
        const char* text;  // nullptr: no file
    } cases[] = {
        {"missing list", nullptr},
        {"empty list", ""},
        {"zero levels", "levels:0\nfolder:x/:\ngoal:1\n"},
        {"negative count", "levels:-4\nfolder:x/:\ngoal:1\n"},
        {"count not a number", "levels:many\nfolder:x/:\ngoal:1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one folder, so the list of the row before has to go, or a row without a
        // file would read it.
        std::remove("whois.vimt");
        if (c.text != nullptr) WriteFile("whois.vimt", c.text);
        sGameWorld world;
        world.Setup("whois.vimt");
        EXPECT_TRUE(world.levelFolders.empty());
        EXPECT_TRUE(world.levelGoals.empty());
        EXPECT_EQ(gLevelFolder, "");
        EXPECT_EQ(world.player.texture, "ship3");
        ExpectEmptyPools(world, 3);
        EXPECT_EQ(world.spawns.size(), static_cast<size_t>(kSpawnCount));
    }
}

// A level list or definition file that is not a regular file within its limit
// is read as a missing one; nothing blocks or throws.
TEST_F(World, OtherKindsOfFileReadAsMissing) {
    // Tag 3 marks the fallback in the working folder and tag 4 the level's own folder. A list that
    // was read after all would show up as "ship4".
    WriteTaggedLevel("", 3);
    int n = 0;
    for (const BadFileKind& kind : BadFileKinds()) {
        if (kind.unreadableOnlyToOthers && RunningAsRoot()) continue;  // root reads it anyway
        SCOPED_TRACE(kind.name);
        // Each kind gets new names, so whatever make left in place of the last file cannot disturb
        // the next round.
        const std::string list = "whois" + std::to_string(++n) + ".vimt";
        const std::string level = "level" + std::to_string(n) + "/";
        WriteFile(list, "levels:1\nfolder:" + level + ":\ngoal:100\n");
        WriteTaggedLevel(level, 4);
        // The list is valid until this call, so the kind of file is the one reason left for it to
        // read as missing.
        kind.make(list);
        sGameWorld world;
        world.Setup(list);
        EXPECT_TRUE(world.levelFolders.empty());
        EXPECT_EQ(world.player.texture, "ship3");

        // In the level's folder: the ship keeps every value it had, as with no
        // file, where an empty file would have stopped it.
        gLevelFolder = level;
        kind.make(level + "playa.vimt");
        sPlayer ship;
        ship.texture = "kept";
        // 7 differs from the 300, 100 and 4 in the level's file, so any value that was read would
        // show.
        ship.maxSpeed = ship.deceleration = ship.acceleration = 7.0f;
        ship.Load("playa.vimt");
        EXPECT_EQ(ship.texture, "kept");
        EXPECT_EQ(ship.maxSpeed, 7.0f);
        EXPECT_EQ(ship.deceleration, 7.0f);
        EXPECT_EQ(ship.acceleration, 7.0f);
        EXPECT_EQ(ship.pos.x, 500.0f);
        // The next round's Setup is expected to read from the working folder again.
        gLevelFolder.clear();
    }
}

// InitGame takes no path, so the list must be called whois.vimt and lie in the working folder. The
// global world stays filled after this test.
TEST_F(World, InitGameSetsUpTheGlobalWorld) {
    WriteFile("whois.vimt", "levels:1\nfolder:lvl/:\ngoal:42\n");
    WriteTaggedLevel("lvl/", 4);
    InitGame();
    EXPECT_EQ(gWorld.levelGoals, std::vector<int>{42});
    EXPECT_EQ(gLevelFolder, "lvl/");
    EXPECT_EQ(gWorld.player.texture, "ship4");
    EXPECT_EQ(gWorld.dangerDots.size(), static_cast<size_t>(kDangerDotPoolSize));
}

TEST_F(World, ReloadAllReadsTheCurrentFolderAndEmptiesEveryPool) {
    WriteFile("whois.vimt", "levels:2\nfirst:one/:\ngoal:500\nsecond:two/:\ngoal:1200\n");
    WriteTaggedLevel("one/", 1);
    WriteTaggedLevel("two/", 2);
    sGameWorld world;
    world.Setup("whois.vimt");

    // Some play later: objects in play and moved, score and level advanced.
    world.enemiesInUse = 5;
    world.projectilesInUse = 2;
    world.dangerDotsInUse = 300;
    world.attachedDotsInUse = 1000;
    for (int i = 0; i < 5; ++i) world.enemies[i].inUse = true;
    world.projectiles[1].inUse = true;
    world.dangerDots[299].inUse = true;
    world.attachedDots[0].inUse = true;
    world.player.pos = Vec2f(10, 10);
    world.spawns[1].texture = "sg1";
    world.score = 250;
    world.levelIndex = 1;
    world.spawnPause = 900;
    WriteFile("whois.vimt", "levels:1\nonly:three/:\ngoal:5\n");  // must not be read again
    // Matches levelIndex 1, the second entry of the list, as the two would stand in play on that
    // level.
    gLevelFolder = "two/";

    world.ReloadAll();
    EXPECT_EQ(world.player.texture, "ship2");
    EXPECT_EQ(world.player.pos.x, 500.0f);
    EXPECT_EQ(world.aim.texture, "aim2");
    ExpectEmptyPools(world, 2);
    for (const sEnemy& e : world.enemies) {
        // Unlike Setup, which scatters the enemies at random, a reload puts them all at one fixed
        // point.
        EXPECT_EQ(e.pos.x, 500.0f);
        EXPECT_EQ(e.pos.y, 500.0f);
        EXPECT_EQ(e.colorTexture2, "eg2");
    }
    for (int i = 0; i < kSpawnCount; ++i) {
        EXPECT_EQ(world.spawns[i].color, i + 1);
        EXPECT_EQ(world.spawns[i].texture, "spawn2");  // plain until play colours it again
        EXPECT_EQ(world.spawns[i].colorTexture1, "sr2");
    }
    // Progress has to survive a reload, whereas Setup clears the score and level index. The two
    // old goals also show that the rewritten list, with its single goal of 5, was not read.
    EXPECT_EQ(world.score, 250);
    EXPECT_EQ(world.levelIndex, 1);
    EXPECT_EQ(world.spawnPause, 900);
    EXPECT_EQ(world.levelGoals, (std::vector<int>{500, 1200}));
}

}  // namespace

// A NaN in the world (a hostile definition file can make one) digests the same
// whatever sign and payload the processor or WebAssembly engine gave it; any
// other change of a value changes the digest.
TEST(WorldDigestOf, EveryNaNIsOneValue) {
    // The test changes the global world in place, so a whole copy is kept and put back at the end
    // for the tests that run after it.
    const sGameWorld saved = gWorld;
    // Both signs and several payloads: a float is NaN when its exponent bits are all set and its
    // fraction is not zero.
    const std::uint32_t nans[] = {0x7fc00000u, 0xffc00000u, 0x7fa00001u, 0xff800123u};
    std::uint64_t first = 0;
    for (std::uint32_t bits : nans) {
        // Copying the bytes keeps the exact bit pattern; passing it through a float expression
        // could change the payload on some processors.
        std::memcpy(&gWorld.player.pos.x, &bits, sizeof bits);
        const std::uint64_t d = WorldDigest();
        if (bits == nans[0]) first = d;
        EXPECT_EQ(d, first) << std::hex << bits;
    }
    gWorld.player.pos.x = 1.0f;
    const std::uint64_t one = WorldDigest();
    // 1 and -1 differ only in the sign bit, so the sign that is ignored for a NaN must still count
    // for a number.
    gWorld.player.pos.x = -1.0f;
    EXPECT_NE(WorldDigest(), one);
    EXPECT_NE(one, first);
    gWorld = saved;
}

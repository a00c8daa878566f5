// The world: its level list, the one-time set-up and the reload of every object.
#include "game/world.h"

#include <cstdlib>
#include <sstream>

#include "base/constants.h"
#include "game/labels.h"
#include "io/file_in.h"
#include "base/random.h"

sGameWorld gWorld;
std::string gLevelFolder;

// A list that ends early is padded with copies of its last entry up to its
// count; past this many levels the padding stops, so an absurd count in a short
// file cannot eat all memory. Entries the file really holds are all read.
static const size_t kMaxPaddedLevels = 1000;

const char* const kDefinitionFiles[7] = {"playa.vimt", "playaim.vimt", "enemy.vimt", "playaProj.vimt",
                                         "spawn.vimt",  "enProj.vimt",  "atDot.vimt"};

void InitGame() { gWorld.Setup(kLevelListFile); }

void ReadLevelList(const std::string& path, std::vector<std::string>& folders, std::vector<int>& goals) {
    folders.clear();
    goals.clear();
    std::string text;
    if (!ReadFileWithin(path, kTextFileLimit, text)) return;
    std::istringstream in(text);
    int count = 0;
    ReadEntry(in, count);
    std::string folder;  // kept across entries: a short file repeats the last one read
    for (int i = 0; i < count; ++i) {
        if (!in.good() && folders.size() >= kMaxPaddedLevels) break;
        ReadEntry(in, folder);
        folders.push_back(folder);
        int goal = 0;
        ReadEntry(in, goal);
        goals.push_back(goal);
    }
}

// Sizes a pool, loads its template and gives every element a copy of it at a
// random position (y drawn before x), after the pool's own per-element step.
template <typename T, typename Step>
static void FillPool(std::vector<T>& pool, int count, const char* file, int width, int height,
                     Step step) {
    pool.resize(count);
    T templ;
    templ.Load(file);
    for (int i = 0; i < count; ++i) {
        T& obj = pool[i];
        obj = templ;
        step(obj, i);
        obj.pos.y = static_cast<float>(GameRand() % height);
        obj.pos.x = static_cast<float>(GameRand() % width);
    }
}

void sGameWorld::Setup(const std::string& levelListFile) {
    showSplash = true;
    noteIndex = 1;

    ReadLevelList(levelListFile, levelFolders, levelGoals);
    // Without levels the objects come from the working folder and play stays frozen.
    if (!levelFolders.empty()) gLevelFolder = levelFolders[0];

    player.Load("playa.vimt");
    aim.Load("playaim.vimt");

    auto nothing = [](auto&, int) {};
    FillPool(enemies, kEnemyPoolSize, "enemy.vimt", 1000, 600,
             [](sEnemy& e, int) { e.inUse = false; });
    enemiesInUse = 0;
    FillPool(projectiles, kProjectilePoolSize, "playaProj.vimt", 1000, 600, nothing);
    projectilesInUse = 0;
    FillPool(spawns, kSpawnCount, "spawn.vimt", 1000, 600, [](sDangerSpawn& s, int i) {
        s.color = i + 1;
        s.ApplyColorTexture();
    });
    const int arenaWidth = static_cast<int>(kArenaWidth), arenaHeight = static_cast<int>(kArenaHeight);
    FillPool(dangerDots, kDangerDotPoolSize, "enProj.vimt", arenaWidth, arenaHeight, nothing);
    dangerDotsInUse = 0;
    FillPool(attachedDots, kAttachedDotPoolSize, "atDot.vimt", arenaWidth, arenaHeight, nothing);
    attachedDotsInUse = 0;

    levelIndex = 0;
    score = 0;
    clearedScore = 0;
    bestScore = 0;
    lastScore = 0;
    levelTransition = false;
    transitionFade = 0.0f;
}

// Reloads every element of a pool, takes them all out of play and empties it.
template <typename T>
static void ReloadPool(std::vector<T>& pool, int& inUse) {
    for (T& obj : pool) {
        obj.Reload();
        obj.inUse = false;
    }
    inUse = 0;
}

void sGameWorld::ReloadAll() {
    const sDefinitionsReadOnce readOnce;
    player.Reload();
    aim.Reload();
    ReloadPool(enemies, enemiesInUse);
    ReloadPool(projectiles, projectilesInUse);
    ReloadPool(dangerDots, dangerDotsInUse);
    ReloadPool(attachedDots, attachedDotsInUse);
    for (sDangerSpawn& spawn : spawns) spawn.Reload();
}

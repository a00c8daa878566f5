// The one record of all game state, its level list and its fixed pools.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "game/objects.h"

constexpr int kEnemyPoolSize = 40;
constexpr int kDangerDotPoolSize = 1000;
constexpr int kSpawnCount = 3;
constexpr int kProjectilePoolSize = 50;
constexpr int kAttachedDotPoolSize = 3000;

// Takes the next element of a pool: returns the index (the old in-use count)
// and raises the count, or prints exhaustedLine (when given) and returns -1.
int TakeSlot(int& inUse, int poolSize, const char* exhaustedLine);

struct sGameWorld {
    bool showSplash = false;
    int chainLength = 0;
    int chainColor = 0;
    int score = 0;
    // The scores at every level advance, added up: the cleared levels' part of the game's total.
    int clearedScore = 0;
    int bestScore = 0;
    int lastScore = 0;
    sPlayer player;
    sPlayerAim aim;
    std::vector<sEnemy> enemies;
    std::vector<sDangerDot> dangerDots;
    std::vector<sDangerSpawn> spawns;
    std::vector<sPlayerProjectiles> projectiles;
    std::vector<sAttachedDot> attachedDots;
    bool levelTransition = false;
    float transitionFade = 0.0f;
    int projectilesInUse = 0;
    int enemiesInUse = 0;
    int dangerDotsInUse = 0;
    int attachedDotsInUse = 0;
    int spawnPause = 0;
    int levelIndex = 0;
    std::vector<int> levelGoals;
    std::vector<std::string> levelFolders;
    std::deque<int> chainLengths;
    int noteIndex = 0;

    // Set-up and reload.
    void Setup(const std::string& levelListFile);
    void ReloadAll();

    // Pools.
    void FreeEnemy(int i);
    void FreeDangerDot(int i);
    void FreeProjectile(int i);
    void FreeAttachedDot(int i);
    void ClearEnemiesAndDangerDots();

    // The frame and level flow.
    void Update();
    bool UpdateLevelProgress();
    void UpdateLevelTransition();
    void DrawHud();
    // The game's result so far: the cleared levels' scores plus the current
    // level's when above zero; levels cleared; the level reached (1-based).
    int GameTotal() const;
    int LevelsCleared() const { return levelIndex; }
    int LevelReached() const;

    // Player and aim.
    void HandleKeys();
    void AimAtMouse();
    void MovePlayer();

    // Spawns, enemies, danger dots.
    void UpdateSpawns(bool ready);
    void UpdateEnemies();
    void UpdateDangerDots();

    // Attached dots.
    void AddAttachedDots(int count);
    void UpdateAttachedDots();

    // Selection chain and projectiles.
    void UpdateEnemyChain(int slot, sEnemy& enemy);
    // Lets go of the chain without launching anything (a release while paused).
    void DropChain();
    void UpdateProjectiles();
};

extern sGameWorld gWorld;
extern std::string gLevelFolder;
extern float gFrameSeconds;
extern bool gEndCaptionShown;
// The player's comfort: no level-clear shake (the view stays put); a shake
// that swings slowly enough to flash no more than three times a second.
extern bool gMotionReduced;
extern bool gFlashesReduced;
// The splash screen's picture: the one whose how-to names the keys the game
// draws over it when the player bound others.
extern const char* gSplashImage;
// The first hint's picture, which names the keys that fly the ship.
extern const char* gFlyCaptionImage;

void InitGame();

// The definition files each level folder holds (the level list's name:
// base/constants.h).
extern const char* const kDefinitionFiles[7];
// Reads a level list: its folders and goals in order.
void ReadLevelList(const std::string& path, std::vector<std::string>& folders, std::vector<int>& goals);

// The display's goal percentage: score * 100 / goal, truncated; 100 for a goal of 0.
int LevelPercent(int score, int goal);

// Arena helpers shared by the game-play steps.
bool OutsideArena(const Vec2f& position, float margin);
void DrawObject(const sGameObj& obj);

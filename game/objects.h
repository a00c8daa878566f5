// The game object records. Plain values: held by value in the world and its
// pools, copied member by member, linked to each other only by pool index.
#pragma once

#include <iosfwd>
#include <string>

#include "game/vec.h"

// minimum + RandRange(range): the game's way of drawing integer ranges.
// A range of 0 or less adds nothing and does not consume a random number,
// so good data files still see the same sequence.
int RandRange(int range);
// minimum + RandRange(range) for the timers and counts the data files give,
// held within plus or minus 1e9 so that absurd values cannot wrap (a timer that
// far out never runs down in a game, one that far below 0 is due at once either way).
int RandomFrom(int minimum, int range);

// While one is alive, each definition file is read once however many objects
// load it: the objects of a pool share one, and a reload takes every pool.
struct sDefinitionsReadOnce {
    sDefinitionsReadOnce();
    ~sDefinitionsReadOnce();
    sDefinitionsReadOnce(const sDefinitionsReadOnce&) = delete;
    sDefinitionsReadOnce& operator=(const sDefinitionsReadOnce&) = delete;
};

struct sGameObj {
    float radius = 0.0f;
    float size = 0.0f;
    Vec2f pos;
    std::string texture;
    std::string fileName;
    int color = 0;

    virtual ~sGameObj() = default;
    sGameObj() = default;
    sGameObj(const sGameObj&) = default;
    sGameObj& operator=(const sGameObj&) = default;

    // Reads the record's own fields after the base part of its definition file.
    virtual void ReadExtra(std::istream& in);

    void Load(const std::string& name);
    void Reload();
    bool CollidesWith(const sGameObj& other) const;
};

struct sPlayer : sGameObj {
    Vec2f velocity;
    float acceleration = 0.0f;
    float deceleration = 0.0f;
    float maxSpeed = 0.0f;
    int launchDelayStep = 0;

    void ReadExtra(std::istream& in) override;
    void ClampToArena();
};

struct sPlayerAim : sGameObj {
    int selectCount = 0;
};

struct sEnemy : sGameObj {
    int missileIndex = -1;
    int chainOrder = 0;
    int fireTimer;
    bool inUse = true;
    bool selectable = true;
    Vec2f velocity;
    float speed = 0.0f;
    Vec2f digitSize;
    std::string markerTexture;
    std::string colorTexture2;
    std::string colorTexture1;
    std::string colorTexture3;
    int fireIntervalMin = 0;
    int fireIntervalRange = 0;
    int burstMin = 0;
    int burstRange = 0;

    sEnemy();
    void ReadExtra(std::istream& in) override;
    void ApplyColorTexture();
};

struct sDangerDot : sGameObj {
    Vec2f direction;
    bool inUse = false;
    float speed = 0.0f;
    std::string colorTexture2;
    std::string colorTexture1;
    std::string colorTexture3;

    void ReadExtra(std::istream& in) override;
    void ApplyColorTexture();
};

struct sDangerSpawn : sGameObj {
    int waveTimer;
    int waveIntervalMin = 0;
    int waveIntervalRange = 0;
    int waveSizeMin = 0;
    int waveSizeRange = 0;
    std::string colorTexture2;
    std::string colorTexture1;
    std::string colorTexture3;
    float orbitSpeed = 0.0f;
    float orbitRadius = 0.0f;

    sDangerSpawn();
    void ReadExtra(std::istream& in) override;
    void ApplyColorTexture();
};

struct sAttachedDot : sGameObj {
    bool inUse = false;
    int growDelay = 0;
    float growStep = 0.0f;
    float growth = 0.0f;
    int growDelayStep = 0;
    Vec2f flyDirection;

    void ReadExtra(std::istream& in) override;
};

struct sPlayerProjectiles : sGameObj {
    int chainLength = 0;
    bool inUse = false;
    int targetIndex = -1;
    float startSpeed = 0.0f;
    float maxSpeed = 0.0f;
    float acceleration = 0.0f;
    float speed = 0.0f;
    int launchDelay = 0;

    void ReadExtra(std::istream& in) override;
};

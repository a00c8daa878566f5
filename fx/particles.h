// Fixed-pool particle systems; one glows at each spawn.
#pragma once

#include <string>
#include <vector>

#include "game/vec.h"

struct sParticle {
    Vec2f pos;
    Vec2f velocity;
    float r;
    float g;
    float b;
    float a;
    float size;
    float grow;
    float fade;

    sParticle();
};

struct ParticleSystem {
    static const int kCount = 100;

    sParticle particles[kCount];
    std::string textureName;
    Vec2f emitterPos;
    float emitInterval;
    float emitCountdown;

    explicit ParticleSystem(const std::string& texture);
    virtual sParticle MakeParticle();
    void Emit();
    void UpdateAndDraw();
};

struct SpawnParticleSystem : ParticleSystem {
    SpawnParticleSystem();
    sParticle MakeParticle() override;
};

extern SpawnParticleSystem gSpawnParticles;
extern sParticle gDeadParticle;

Vec2f RandomSpread();

// The spawn particles' state as plain values, for a replay's start: they draw
// from the game's random sequence, so a replay must begin with them as they were.
void SaveParticleState(std::vector<float>& values);
// How many values SaveParticleState gives.
std::size_t ParticleStateSize();
// False (nothing changed) when values is not a state of the same shape.
bool RestoreParticleState(const std::vector<float>& values);

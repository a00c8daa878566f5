// TEMPORARY: placeholders until the particles land. Delete this file then.
#include "fx/particles.h"

sParticle::sParticle() : r(0), g(0), b(0), a(1), size(100), grow(0), fade(0.001f) {}
ParticleSystem::ParticleSystem(const std::string& t) : textureName(t), emitInterval(16), emitCountdown(0) {}
sParticle ParticleSystem::MakeParticle() { return sParticle(); }
// Nothing is emitted, moved or drawn, so a call leaves the pool and emitCountdown as they were,
// wherever emitterPos has been set and whatever emitInterval says.
void ParticleSystem::UpdateAndDraw() {}
SpawnParticleSystem::SpawnParticleSystem() : ParticleSystem("AimCircle.png") {}
sParticle SpawnParticleSystem::MakeParticle() { return sParticle(); }
SpawnParticleSystem gSpawnParticles;

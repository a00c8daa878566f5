/*
 * Runs fixed pools of textured squares that drift, grow and fade out. Each UpdateAndDraw counts
 * down to the next Emit, which fills the first free slot through the virtual MakeParticle, then
 * moves, fades and draws the slots in use. A faded particle is overwritten with gDeadParticle,
 * which frees its slot. Saving and restoring walk gSpawnParticles in one shared order, so that a
 * replay can start from the same state.
 */
#include "fx/particles.h"

#include <GL/glew.h>

#include "base/random.h"
#include "core/clock.h"
#include "render/draw.h"
#include "render/texture.h"

// A free slot is marked by this x; it lies far outside the playfield.
static const float kFreeX = -10000.0f;

sParticle::sParticle()
    : pos(kFreeX, kFreeX),
      velocity(0.0f, 0.0f),
      r(RandomFraction()),
      g(RandomFraction()),
      b(RandomFraction()),
      a(1.0f),
      size(100.0f),
      grow(0.0f),
      fade(0.001f) {}

SpawnParticleSystem gSpawnParticles;
sParticle gDeadParticle;

Vec2f RandomSpread() {
    float y = RandomFraction() - 0.5f;
    float x = RandomFraction() - 0.5f;
    return Vec2f(x, y);
}

ParticleSystem::ParticleSystem(const std::string& texture)
    : textureName(texture), emitterPos(0.0f, 0.0f), emitInterval(16.0f), emitCountdown(0.0f) {}

sParticle ParticleSystem::MakeParticle() {
    sParticle p;
    p.pos = emitterPos;
    p.velocity = RandomSpread();
    return p;
}

void ParticleSystem::Emit() {
    for (sParticle& slot : particles) {
        if (slot.pos.x == kFreeX) {
            slot = MakeParticle();
            return;
        }
    }
}

void ParticleSystem::UpdateAndDraw() {
    emitCountdown -= 1.0f;
    // Counted in calls, not in time: the countdown must pass below 0, so an interval of 16 emits
    // on every 17th call.
    if (emitCountdown < 0.0f) {
        Emit();
        emitCountdown = emitInterval;
    }
    GetTexture(textureName)->Bind(0);
    const float frameDelta = static_cast<float>(gFrameDelta);
    for (sParticle& p : particles) {
        if (p.pos.x == kFreeX) continue;
        p.pos += (p.velocity * frameDelta) / 50.0f;
        p.a -= p.fade;
        if (p.a < 0.0001f) p = gDeadParticle;
        p.size += p.grow;
        QuadColor(p.r, p.g, p.b, p.a);
        DrawSquare(p.pos.x, p.pos.y, p.size);
    }
}

SpawnParticleSystem::SpawnParticleSystem() : ParticleSystem("AimCircle.png") {}

sParticle SpawnParticleSystem::MakeParticle() {
    // The constructor draws three random colours that are overwritten below; the draws still
    // advance the random sequence.
    sParticle p;
    p.pos = emitterPos;
    p.velocity = RandomSpread() / 10.0f;
    p.r = p.g = p.b = 1.0f;
    p.a = 0.1f;
    p.size = 30.0f;
    p.grow = 0.03f;
    // From 0.1 down by 0.0001 a call, a particle lasts about 1000 calls; with one emitted every
    // 17, about 59 live at once, within the pool of 100.
    p.fade = 0.0001f;
    return p;
}

namespace {

// Must match the field list below: with a twelfth field there and 11 here, a saved state would
// fail RestoreParticleState's size check.
const std::size_t kParticleValues = 11;

template <typename Visit>
void VisitParticleState(SpawnParticleSystem& system, Visit visit) {
    visit(system.emitterPos.x);
    visit(system.emitterPos.y);
    visit(system.emitInterval);
    visit(system.emitCountdown);
    for (sParticle& p : system.particles) {
        for (float* v : {&p.pos.x, &p.pos.y, &p.velocity.x, &p.velocity.y, &p.r, &p.g, &p.b, &p.a, &p.size,
                         &p.grow, &p.fade}) {
            visit(*v);
        }
    }
}

}  // namespace

std::size_t ParticleStateSize() { return 4 + ParticleSystem::kCount * kParticleValues; }

void SaveParticleState(std::vector<float>& values) {
    values.clear();
    values.reserve(ParticleStateSize());
    VisitParticleState(gSpawnParticles, [&](float& v) { values.push_back(v); });
}

bool RestoreParticleState(const std::vector<float>& values) {
    if (values.size() != ParticleStateSize()) return false;
    std::size_t i = 0;
    VisitParticleState(gSpawnParticles, [&](float& v) { v = values[i++]; });
    return true;
}

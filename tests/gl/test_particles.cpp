/*
 * Steps a particle system by hand and checks emission, drift, fading and the limit of its pool.
 * Each UpdateAndDraw call is one pass, which can emit a particle and advances the live ones. Drift
 * follows the global gFrameDelta, so tests that run passes set it first, while fading and the emit
 * countdown go by passes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/frame.h"
#include "fx/particles.h"

namespace {

// A free slot is marked by an x of exactly -10000.
int Live(const ParticleSystem& ps) {
    int n = 0;
    for (const sParticle& p : ps.particles) n += p.pos.x != -10000.0f;
    return n;
}

TEST(Particles, FirstPassEmitsAtTheEmitterThenEverySeventeenth) {
    SpawnParticleSystem ps;
    EXPECT_EQ(Live(ps), 0);
    gFrameDelta = 0;
    ps.emitterPos = Vec2f(300, 200);
    ps.UpdateAndDraw();
    ASSERT_EQ(Live(ps), 1);
    const sParticle& first = ps.particles[0];
    EXPECT_EQ(first.pos.x, 300.0f);  // no movement with a zero frame delta
    EXPECT_EQ(first.pos.y, 200.0f);
    EXPECT_FLOAT_EQ(first.a, 0.1f - 0.0001f);  // advanced in the pass that made it
    EXPECT_FLOAT_EQ(first.size, 30.03f);
    EXPECT_EQ(first.r, 1.0f);
    EXPECT_EQ(ps.emitCountdown, 16.0f);

    ps.emitterPos = Vec2f(700, 500);
    // The countdown of 16 is used up by passes 2 to 17, so the next particle is due in pass 18.
    for (int pass = 2; pass <= 17; ++pass) {
        ps.UpdateAndDraw();
        EXPECT_EQ(Live(ps), 1) << pass;
    }
    ps.UpdateAndDraw();  // pass 18
    ASSERT_EQ(Live(ps), 2);
    EXPECT_EQ(ps.particles[1].pos.x, 700.0f);
}

TEST(Particles, DriftScalesWithTheFrameDelta) {
    SpawnParticleSystem ps;
    gFrameDelta = 50;
    ps.UpdateAndDraw();
    // A copy, because the next pass moves the slot in place and the old position is needed for
    // comparison.
    sParticle p = ps.particles[0];
    EXPECT_LE(std::abs(p.velocity.x), 0.05f);
    ps.UpdateAndDraw();
    EXPECT_FLOAT_EQ(ps.particles[0].pos.x, p.pos.x + p.velocity.x);  // one velocity per 50 ms
}

TEST(Particles, AFullPoolDropsTheEmission) {
    SpawnParticleSystem ps;
    gFrameDelta = 16;
    for (sParticle& p : ps.particles) {
        p.pos = Vec2f(1, 1);
        p.a = 1.0f;
        // Without fading no slot comes free during the pass.
        p.fade = 0.0f;
    }
    ps.emitCountdown = 0;
    ps.UpdateAndDraw();
    EXPECT_EQ(Live(ps), 100);
    // The countdown restarts although nothing was emitted, so the emission is lost, not retried.
    EXPECT_EQ(ps.emitCountdown, 16.0f);
}

TEST(Particles, ASpawnParticleFadesOutAfterAboutAThousandSteps) {
    SpawnParticleSystem ps;
    gFrameDelta = 16;
    ps.emitInterval = 1e9f;  // one particle only
    int steps = 0;
    ps.UpdateAndDraw();
    ++steps;
    while (Live(ps) > 0 && steps < 2000) {
        ps.UpdateAndDraw();
        ++steps;
    }
    // An alpha of 0.1 losing 0.0001 per pass lasts about 1000 passes; the margin allows for float
    // rounding.
    EXPECT_GE(steps, 990);
    EXPECT_LE(steps, 1010);
    EXPECT_EQ(ps.particles[0].pos.x, -10000.0f);  // the slot is free again
}

TEST(Particles, RandomSpreadStaysInItsRange) {
    for (int i = 0; i < 200; ++i) {
        Vec2f v = RandomSpread();
        EXPECT_GE(v.x, -0.5f);
        EXPECT_LE(v.x, 0.499f);
        EXPECT_GE(v.y, -0.5f);
        EXPECT_LE(v.y, 0.499f);
    }
}

}  // namespace

// The frame driver's pausable pass: what stops while paused, what pauses and
// resumes the game, and the paused frame's picture.
#include "tests/gl/play_test.h"

#include <GL/glew.h>
#include <SDL.h>

#include <functional>

#include "core/pause.h"

namespace {

const Rgba kPanel{200, 40, 160, 255};
const Rgba kBackdrop{40, 80, 120, 255};

// The frame driver's pausable pass, with the tick count under the test's control.
class PauseTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        WriteFile("data/Paused.png", SolidPng(4, 4, kPanel));
        WriteFile("data/Backdrop.png", SolidPng(4, 4, kBackdrop));
        LoadImagesAfresh({"Paused.png", "Backdrop.png"});
        gNoteQueue.clear();
        gRocketPending = gPowerUpPending = 0;
        ResetFrameClock();
        Passes(1, 0);
    }
    void TearDown() override {
        SetPaused(false);
        PlayTest::TearDown();
    }

    // Runs passes step milliseconds apart with the current input; what they printed.
    std::string Passes(int count, unsigned step) {
        testing::internal::CaptureStdout();
        for (int i = 0; i < count; ++i) {
            now_ += step;
            RunPausableFrame(now_);
        }
        return testing::internal::GetCapturedStdout();
    }

    // Everything that moves on its own from frame to frame.
    std::vector<double> MovingParts() {
        const sGameWorld& w = gWorld;
        std::vector<double> v = {double(gElapsedMs), gMusicIntensity, double(w.spawnPause),
                                 w.player.pos.x, w.player.pos.y, double(gNoteQueue.size()),
                                 double(gRocketPending), double(gPowerUpPending), w.transitionFade,
                                 gSpawnParticles.emitCountdown, gSpawnParticles.particles[0].a,
                                 gSpawnParticles.particles[0].pos.x, double(w.score)};
        for (const sEnemy& e : w.enemies) v.insert(v.end(), {e.pos.x, e.pos.y, double(e.chainOrder)});
        for (const sDangerSpawn& sp : w.spawns) v.insert(v.end(), {sp.pos.x, sp.pos.y});
        for (const sPlayerProjectiles& p : w.projectiles) v.insert(v.end(), {p.pos.x, p.pos.y, double(p.launchDelay)});
        for (int i = 0; i < 3; ++i) v.insert(v.end(), {w.attachedDots[i].growth, double(w.attachedDots[i].growDelay)});
        if (!gCaptionQueue.empty()) v.insert(v.end(), {gCaptionQueue.front().duration, gCaptionQueue.front().delay});
        return v;
    }

    unsigned now_ = 50000;
};

TEST_F(PauseTest, NothingMovesWhilePausedAndTheFirstDeltaAfterIsNormal) {
    for (float x : {300.0f, 700.0f}) {
        sEnemy& e = gWorld.enemies[PutEnemy(1, Vec2f(x, 600))];
        e.speed = 100;
        e.velocity = Vec2f(1, 0);
    }
    PutEnemy(2, Vec2f(500, 200));
    Chain({Vec2f(500, 200)});  // a missile waits on the ship, then flies
    gWorld.player.velocity = Vec2f(200, 0);
    gWorld.AddAttachedDots(30);
    gWorld.spawnPause = 5000;
    QueueCaption("Text end.png", 5000, 200);
    for (int i = 0; i < 3; ++i) QueueNote(i);
    gRocketPending = 2;
    Passes(5, 16);

    TogglePause();
    Passes(1, 16);  // the frame in which P is seen is still played
    EXPECT_EQ(gFrameDelta, 16);
    const std::vector<double> before = MovingParts();
    const float enemyX = gWorld.enemies[0].pos.x;

    // Seconds pass, W and R are held and the button sweeps over an enemy: nothing happens.
    Input(true, 300, 600, {'w', 'r'});
    EXPECT_EQ(Passes(3, 1000), "");
    Input(true, 700, 600, {'w', 'r'});
    EXPECT_EQ(Passes(2, 1000), "");
    EXPECT_EQ(MovingParts(), before);
    EXPECT_EQ(gFrameDelta, 0);
    EXPECT_TRUE(gPaused);

    TogglePause();
    Input(false, 900, 700);
    Passes(1, 16);
    EXPECT_EQ(gFrameDelta, 16) << "the paused seconds are not a frame";
    EXPECT_EQ(gElapsedMs, before[0] + 16);
    EXPECT_NE(MovingParts(), before);
    EXPECT_NEAR(gWorld.enemies[0].pos.x, enemyX + 100 * 0.016f, 0.001f);
}

// Held through the pause, the chain is the player's to fire after it; let go
// while paused, it fires nothing, then or later.
TEST_F(PauseTest, AReleaseWhilePausedLaunchesNothing) {
    for (bool byPad : {false, true})
    for (bool releasedWhilePaused : {true, false}) {
        SCOPED_TRACE(byPad ? "the pad's trigger" : "the mouse button");
        SCOPED_TRACE(releasedWhilePaused ? "released while paused" : "held through the pause");
        // The chain held with the mouse button or the pad's trigger, the aim at (x, y).
        auto hold = [&](bool held, float x, float y) {
            Input(held && !byPad, x, y);
            sPadState pad;
            pad.rightTrigger = held && byPad ? 1.0f : 0.0f;
            TakePadSnapshot(pad, true);
        };
        gWorld.enemiesInUse = gWorld.projectilesInUse = 0;
        gRocketPending = 0;
        PutEnemy(1, Vec2f(300, 300));
        PutEnemy(1, Vec2f(600, 300));
        hold(true, 300, 300);
        Passes(1, 16);
        TogglePause();
        Passes(1, 16);
        // The aim reaches the second enemy while paused: the chain does not grow.
        hold(true, 600, 300);
        EXPECT_EQ(Passes(2, 500), "");
        if (releasedWhilePaused) hold(false, 900, 700);
        Passes(2, 500);
        TogglePause();
        if (releasedWhilePaused) {
            std::string out = Passes(10, 16);
            EXPECT_EQ(Count(out, " is shot\n"), 0);
            EXPECT_EQ(gWorld.projectilesInUse, 0);
            EXPECT_EQ(gRocketPending, 0);
            EXPECT_EQ(gWorld.enemies[0].chainOrder, 0);
            EXPECT_TRUE(gWorld.enemies[0].selectable);
        } else {
            EXPECT_EQ(Count(Passes(1, 16), "collision\n"), 1);  // taken once play runs again
            hold(false, 900, 700);
            EXPECT_EQ(Count(Passes(1, 16), " is shot\n"), 2);
            EXPECT_EQ(gWorld.projectilesInUse, 2);
        }
    }
}

TEST_F(PauseTest, WhatPausesAndWhatResumes) {
    struct Case {
        const char* name;
        bool splash;
        std::function<void()> act;
        bool paused;
    } cases[] = {
        {"P", false, [] { TogglePause(); }, true},
        {"P twice", false, [] { TogglePause(); TogglePause(); }, false},
        {"input focus lost", false, [] { OnActiveEvent(false, SDL_APPINPUTFOCUS); }, true},
        {"minimised", false, [] { OnActiveEvent(false, SDL_APPACTIVE); }, true},
        {"pointer left the window", false, [] { OnActiveEvent(false, SDL_APPMOUSEFOCUS); }, false},
        {"focus back does not resume", false,
         [] { OnActiveEvent(false, SDL_APPINPUTFOCUS); OnActiveEvent(true, SDL_APPINPUTFOCUS | SDL_APPACTIVE); }, true},
        {"P resumes after a focus loss", false, [] { OnActiveEvent(false, SDL_APPINPUTFOCUS); TogglePause(); }, false},
        {"the platform", false, [] { SetPaused(true); }, true},
        {"P on the splash screen", true, [] { TogglePause(); }, false},
        {"focus lost on the splash screen", true, [] { OnActiveEvent(false, SDL_APPINPUTFOCUS); }, false},
    };
    for (const Case& c : cases) {
        SetPaused(false);
        gWorld.showSplash = c.splash;
        c.act();
        EXPECT_EQ(gPaused, c.paused) << c.name;
    }
}

// The paused frame draws the picture of the last frame played, over the whole
// playfield whatever the window's size, with the panel in the middle.
TEST_F(PauseTest, ThePausedFrameShowsTheKeptPictureAndThePanel) {
    const int points[][2] = {{20, 20}, {1000, 20}, {20, 740}, {1000, 740}, {512, 100}, {512, 700}, {150, 384}, {900, 384}};
    Passes(3, 16);
    TogglePause();
    Passes(1, 16);
    std::vector<Rgba> kept;
    for (const auto& p : points) kept.push_back(ReadBack(p[0], p[1]));
    EXPECT_TRUE(NearColour(kept[0], kBackdrop));

    Passes(3, 1000);
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_TRUE(NearColour(ReadBack(points[i][0], points[i][1]), kept[i])) << points[i][0] << "," << points[i][1];
    EXPECT_TRUE(NearColour(ReadBack(512, 384), kPanel));
    // The world's additive blending is left as it was for the next frame played.
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &destination);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE);

    ResizeWindow(512, 384);
    Passes(1, 16);
    EXPECT_TRUE(NearColour(ReadBack(10, 10), kBackdrop));
    EXPECT_TRUE(NearColour(ReadBack(500, 370), kBackdrop));
    EXPECT_TRUE(NearColour(ReadBack(256, 192), kPanel));
    ResizeWindow(1024, 768);
}

}  // namespace

// The world driven frame by frame in a real GL context, with a controlled
// frame delta and input, asserting on world state and standard output.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <SDL.h>

#include "app/frame.h"
#include "app/input.h"
#include "app/pause.h"
#include "app/shell.h"
#include "audio/audio.h"
#include "audio/bank.h"
#include "fx/particles.h"
#include "game/constants.h"
#include "game/world.h"
#include "render/caption.h"
#include "render/texture.h"
#include "tests/gl/gl_helpers.h"
#include "tests/support/files.h"

namespace {

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

void WriteLevel(const std::string& folder, const std::string& playerExtra) {
    WriteFile(folder + "playa.vimt", "size:40\nradius:20\ntexture:ship.png:\n" + playerExtra);
    WriteFile(folder + "playaim.vimt", "size:30\nradius:20\ntexture:aim.png:\n");
    WriteFile(folder + "enemy.vimt",
              "size:30\nradius:20\ntexture:enemy.png:\nmarker:marker.png:\nspeed:0\n"
              "fire min:100000\nfire range:1\nburst min:4\nburst range:1\n"
              "colour 2:enemy2.png:\ncolour 1:enemy1.png:\ncolour 3:enemy3.png:\ndigits:16 32\n");
    WriteFile(folder + "enProj.vimt",
              "size:8\nradius:8\ntexture:dot.png:\nspeed:200\n"
              "colour 2:dot2.png:\ncolour 1:dot1.png:\ncolour 3:dot3.png:\n");
    WriteFile(folder + "spawn.vimt",
              "size:40\nradius:30\ntexture:spawn.png:\n"
              "colour 2:spawn2.png:\ncolour 1:spawn1.png:\ncolour 3:spawn3.png:\n"
              "wave min:100000\nwave range:1\nwave size min:0\nwave size range:1\norbit speed:1\norbit radius:250\n");
    WriteFile(folder + "atDot.vimt", "size:8\nradius:4\ntexture:atdot.png:\ngrow delay step:10\ngrow step:0.25\n");
    WriteFile(folder + "playaProj.vimt",
              "size:10\nradius:10\ntexture:missile.png:\nstart speed:100\nmax speed:900\nacceleration:3000\n");
}

const Rgba kShip{200, 0, 0, 255};
const Rgba kEnemy{0, 0, 120, 255};
const Rgba kMarker{110, 60, 0, 255};
const Rgba kAttachedDot{0, 100, 0, 255};
const Rgba kPercent{90, 30, 200, 255};
const struct {
    const char* name;
    Rgba colour;
} kImages[] = {{"ship.png", kShip},     {"aim.png", {40, 40, 40, 255}}, {"enemy1.png", kEnemy},
               {"marker.png", kMarker}, {"atdot.png", kAttachedDot},   {"0-9/Percent.png", kPercent}};

Rgba Scaled(Rgba c, float f) {
    auto s = [f](std::uint8_t v) { return static_cast<std::uint8_t>(v * f + 0.5f); };
    return Rgba{s(c.r), s(c.g), s(c.b), 255};
}

Rgba Sum(Rgba a, Rgba b) {
    auto s = [](int x, int y) { return static_cast<std::uint8_t>(std::min(255, x + y)); };
    return Rgba{s(a.r, b.r), s(a.g, b.g), s(a.b, b.b), 255};
}

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string dir = TempDir();
        WriteLevel(dir + "/lvl1/", "max speed:300\ndeceleration:600\nacceleration:1200\nlaunch delay:100\n");
        WriteLevel(dir + "/lvl2/", "max speed:444\ndeceleration:600\nacceleration:1200\nlaunch delay:100\n");
        WriteFile(dir + "/whois.vimt",
                  "levels:5\nfolder:lvl1/:\ngoal:100\nfolder:lvl2/:\ngoal:200\nfolder:lvl1/:\ngoal:300\n"
                  "folder:lvl1/:\ngoal:400\nfolder:lvl1/:\ngoal:500\n");
        // One plain colour per image, so that a read-back pixel tells what was drawn there.
        for (const auto& image : kImages) WriteFile(dir + "/data/" + image.name, SolidPng(2, 2, image.colour));
        WriteDigitImages(dir);
        EnterDir(dir);
        std::vector<std::string> names;
        for (const auto& image : kImages) names.push_back(image.name);
        LoadImagesAfresh(names);
        LoadDigitImagesAfresh();
        gWorld = sGameWorld();
        gLevelFolder.clear();
        gWorld.Setup("whois.vimt");
        gWorld.showSplash = false;
        gWorld.player.pos = Vec2f(100, 100);
        gWorld.spawnPause = 1000000;  // no waves unless a test wants them
        gCaptionQueue.clear();
        gEndCaptionShown = false;
        gQuit = false;
        gElapsedMs = 1000;
        gPad = gPrevPad = sPadInput{};
        gAimByPad = false;
        Input(false, 900, 700);
        Input(false, 900, 700);
    }
    void TearDown() override {
        gPad = gPrevPad = sPadInput{};
        gAimByPad = false;
    }

    // One input snapshot; the pointer is given in playfield units (the window is 1024 by 768).
    void Input(bool mouse, float x, float y, std::initializer_list<int> keys = {}) {
        std::uint8_t state[kKeyCount] = {};
        for (int k : keys) state[k] = 1;
        TakeInputSnapshot(state, kKeyCount, mouse ? 1u : 0u, static_cast<int>(x), static_cast<int>(kArenaHeight - y));
    }

    // Runs frames with the current input and returns what they printed.
    std::string Frames(int count, int delta = 16) {
        testing::internal::CaptureStdout();
        for (int i = 0; i < count; ++i) {
            gFrameDelta = delta;
            gElapsedMs += delta;
            gWorld.Update();
        }
        return testing::internal::GetCapturedStdout();
    }

    int PutEnemy(int color, Vec2f pos) {
        int slot = TakeSlot(gWorld.enemiesInUse, kEnemyPoolSize, nullptr);
        sEnemy& e = gWorld.enemies[slot];
        e.color = color;
        e.ApplyColorTexture();
        e.inUse = true;
        e.selectable = true;
        e.missileIndex = -1;
        e.chainOrder = 0;
        e.pos = pos;
        e.velocity = Vec2f(0, 0);
        return slot;
    }

    // Sweeps the held button over the given places, one frame each, then releases.
    std::string Chain(std::initializer_list<Vec2f> places) {
        std::string out;
        for (Vec2f p : places) {
            Input(true, p.x, p.y);
            out += Frames(1);
        }
        Input(false, 900, 700);
        return out + Frames(1);
    }

    // Every spawn releases a wave of size enemies in one frame; what it printed.
    std::string ReleaseWaves(int size) {
        for (sDangerSpawn& s : gWorld.spawns) {
            s.waveTimer = 1;
            s.waveSizeMin = size;
            s.waveSizeRange = 1;
        }
        gWorld.spawnPause = 0;
        return Frames(1);
    }

    void DotOnShip() {
        int slot = TakeSlot(gWorld.dangerDotsInUse, kDangerDotPoolSize, nullptr);
        sDangerDot& d = gWorld.dangerDots[slot];
        d.inUse = true;
        d.pos = gWorld.player.pos;
        d.direction = Vec2f(1, 0);
    }
};

TEST_F(PlayTest, ThreeOfOneColourScoreTwentyOneEach) {
    gNoteQueue.clear();
    gRocketPending = gPowerUpPending = 0;
    PutEnemy(1, Vec2f(300, 300));
    PutEnemy(1, Vec2f(500, 300));
    PutEnemy(1, Vec2f(700, 300));
    std::string out;
    for (float x : {300.0f, 500.0f, 700.0f}) {
        Input(true, x, 300);
        out += Frames(1);
    }
    // Still held, away from them: each carries the marker and its order number
    // beside it, digits 16 by 32 at (0.8, -0.5) times its size of 30.
    Input(true, 900, 700);
    ResetPlayfield();
    out += Frames(1);
    const struct {
        int x;
        char order;
    } chained[] = {{300, '1'}, {500, '2'}, {700, '3'}};
    for (const auto& c : chained) {
        SCOPED_TRACE(c.order);
        EXPECT_TRUE(NearColour(ReadBack(c.x, 300), Sum(kEnemy, kMarker)));
        EXPECT_TRUE(NearColour(ReadBack(c.x + 24, 285), DigitColour(c.order)));
        EXPECT_TRUE(NearColour(ReadBack(c.x + 24, 305), Rgba{0, 0, 0, 255}));
    }
    Input(false, 900, 700);
    out += Frames(1);

    EXPECT_EQ(Count(out, "collision\n"), 3);
    EXPECT_EQ(gNoteQueue, (std::deque<int>{0, 1, 2}));  // the note climbs with the run
    EXPECT_EQ(gRocketPending, 3);
    EXPECT_NE(out.find("enemy nr:0 in select chain 1 is shot\n"), std::string::npos);
    EXPECT_NE(out.find("enemy nr:1 in select chain 2 is shot\n"), std::string::npos);
    EXPECT_NE(out.find("enemy nr:2 in select chain 3 is shot\n"), std::string::npos);
    ASSERT_EQ(gWorld.projectilesInUse, 3);
    for (int i = 0; i < 3; ++i) {
        const sPlayerProjectiles& p = gWorld.projectiles[i];
        EXPECT_EQ(p.chainLength, 3);
        EXPECT_EQ(p.targetIndex, i);
        EXPECT_EQ(gWorld.enemies[i].missileIndex, i);
        EXPECT_FALSE(gWorld.enemies[i].selectable);
        // They leave 1, 2 and 3 launch steps (100 ms) after the release; the release frame counts.
        EXPECT_EQ(p.launchDelay, (i + 1) * 100 - 16);
    }

    out = Frames(200);
    EXPECT_EQ(Count(out, "enemy colliding with outsent projectile\n"), 3);
    EXPECT_EQ(gWorld.score, 63);
    EXPECT_EQ(gWorld.attachedDotsInUse, 63);
    EXPECT_EQ(gPowerUpPending, 3);
    EXPECT_EQ(gWorld.enemiesInUse, 0);
    EXPECT_EQ(gWorld.projectilesInUse, 0);

    // The 63 dots, grown, shield the ship at (100, 100): all 40 of the first
    // ring at radius 20, the second ring (radius 24) from angle 0 to 22 steps of 9°.
    ResetPlayfield();
    Frames(1);
    auto dotAt = [](float radius, int step) {
        float a = 6.2831853f * step / 40;
        Rgba p = ReadBack(static_cast<int>(std::lround(100 + std::cos(a) * radius)),
                          static_cast<int>(std::lround(100 + std::sin(a) * radius)));
        return p.g >= kAttachedDot.g && p.b == 0;
    };
    for (int step = 0; step < 40; ++step) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(dotAt(20, step));
        // The second ring; the neighbours of its ends are left out, which its first and last dots reach.
        if (step <= 22) {
            EXPECT_TRUE(dotAt(27, step));
        } else if (step >= 24 && step <= 38) {
            EXPECT_FALSE(dotAt(27, step));
        }
        EXPECT_FALSE(dotAt(34, step));
    }
}

TEST_F(PlayTest, ColourChangeStepsTheNoteDownAndPushesTheRun) {
    PutEnemy(1, Vec2f(200, 300));
    PutEnemy(1, Vec2f(400, 300));
    PutEnemy(2, Vec2f(600, 300));
    PutEnemy(2, Vec2f(800, 300));
    std::vector<int> notes;
    for (float x : {200.0f, 400.0f, 600.0f, 800.0f}) {
        Input(true, x, 300);
        Frames(1);
        notes.push_back(gWorld.noteIndex);
        if (x == 600.0f) {
            ASSERT_EQ(gWorld.chainLengths.size(), 1u);
            EXPECT_EQ(gWorld.chainLengths.back(), 2);
        }
    }
    Input(false, 900, 700);
    Frames(1);
    EXPECT_EQ(notes, (std::vector<int>{1, 2, 1, 2}));
    ASSERT_EQ(gWorld.projectilesInUse, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(gWorld.projectiles[i].chainLength, 2);
}

TEST_F(PlayTest, ChainOfOneScoresOne) {
    PutEnemy(3, Vec2f(400, 400));
    Chain({Vec2f(400, 400)});
    EXPECT_TRUE(gWorld.chainLengths.empty());
    std::string out = Frames(100);
    EXPECT_EQ(Count(out, "enemy colliding with outsent projectile\n"), 1);
    EXPECT_EQ(gWorld.score, 1);
    EXPECT_EQ(gWorld.attachedDotsInUse, 1);
}

TEST_F(PlayTest, AnEnemyIsTakenOnceWhileTheAimStaysOnIt) {
    PutEnemy(1, Vec2f(400, 400));
    Input(true, 400, 400);
    std::string out = Frames(10);
    EXPECT_EQ(Count(out, "collision\n"), 1);
    EXPECT_EQ(gWorld.enemies[0].chainOrder, 1);
    EXPECT_EQ(gWorld.aim.selectCount, 1);
    // Once a missile is on its way the enemy cannot be taken again.
    gWorld.player.launchDelayStep = 100000;
    Input(false, 900, 700);
    Frames(1);
    Input(true, 400, 400);
    out = Frames(5);
    EXPECT_EQ(Count(out, "collision\n"), 0);
    EXPECT_EQ(gWorld.enemies[0].chainOrder, 0);
}

TEST_F(PlayTest, NoFreeProjectileLeavesTheEnemiesSelectable) {
    while (gWorld.projectilesInUse < kProjectilePoolSize) {
        sPlayerProjectiles& p = gWorld.projectiles[TakeSlot(gWorld.projectilesInUse, kProjectilePoolSize, nullptr)];
        p.inUse = true;
        p.targetIndex = -1;
    }
    PutEnemy(1, Vec2f(300, 300));
    PutEnemy(1, Vec2f(600, 300));
    std::string out = Chain({Vec2f(300, 300), Vec2f(600, 300)});
    EXPECT_EQ(Count(out, "ran out of player projectiles :(\n"), 2);
    EXPECT_EQ(Count(out, " is shot\n"), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(gWorld.enemies[i].selectable);
        EXPECT_EQ(gWorld.enemies[i].chainOrder, 0);
        EXPECT_EQ(gWorld.enemies[i].missileIndex, -1);
    }
}

TEST_F(PlayTest, AWaitingProjectileHitsAnEnemyOnTheShip) {
    gWorld.player.launchDelayStep = 100000;
    gWorld.player.pos = Vec2f(400, 400);
    PutEnemy(2, Vec2f(400, 400));
    std::string out = Chain({Vec2f(400, 400)});
    EXPECT_EQ(Count(out, "enemy colliding with outsent projectile\n"), 1);
    EXPECT_EQ(gWorld.score, 1);
    EXPECT_EQ(gWorld.projectilesInUse, 0);
    // Exactly on its target the projectile has no direction and does not move.
    EXPECT_EQ(gWorld.projectiles[0].pos.x, 400.0f);
    EXPECT_EQ(gWorld.projectiles[0].pos.y, 400.0f);
}

TEST_F(PlayTest, AHitOnAnEnemyNoLongerInPlayScoresAndKeepsThePoolSound) {
    PutEnemy(1, Vec2f(700, 600));
    Chain({Vec2f(700, 600)});
    ASSERT_EQ(gWorld.projectilesInUse, 1);
    gWorld.ClearEnemiesAndDangerDots();  // as at a level advance
    std::string out = Frames(200);
    EXPECT_EQ(Count(out, "enemy colliding with outsent projectile\n"), 1);
    EXPECT_EQ(gWorld.score, 1);
    EXPECT_EQ(gWorld.enemiesInUse, 0);
    EXPECT_EQ(gWorld.projectilesInUse, 0);
    EXPECT_EQ(gWorld.enemies[0].missileIndex, -1);
}

TEST_F(PlayTest, DangerDotTakesDotsAndPointsWithAShield) {
    gWorld.AddAttachedDots(100);
    gWorld.score = 50;
    DotOnShip();
    Frames(1);
    EXPECT_EQ(gWorld.attachedDotsInUse, 0);
    EXPECT_EQ(gWorld.score, 50 - 335);
    EXPECT_EQ(gWorld.dangerDotsInUse, 0);
}

TEST_F(PlayTest, TwoDangerDotsInOneFrameCountOnce) {
    gWorld.AddAttachedDots(400);
    DotOnShip();
    DotOnShip();
    Frames(1);
    EXPECT_EQ(gWorld.attachedDotsInUse, 65);
    EXPECT_EQ(gWorld.score, -335);
    EXPECT_EQ(gWorld.dangerDotsInUse, 1);
}

TEST_F(PlayTest, DangerDotWipesTheLevelOutWithoutAShield) {
    gWorld.score = 42;
    gWorld.bestScore = 10;
    PutEnemy(1, Vec2f(800, 600));
    DotOnShip();
    Frames(1);
    EXPECT_EQ(gWorld.score, 0);
    EXPECT_EQ(gWorld.bestScore, 42);
    EXPECT_EQ(gWorld.lastScore, 42);
    EXPECT_EQ(gWorld.enemiesInUse, 0);
    EXPECT_EQ(gWorld.levelIndex, 0);
    EXPECT_EQ(gWorld.player.pos.x, 500.0f);  // reloaded: back at its load position
    EXPECT_EQ(gWorld.player.pos.y, 500.0f);
}

TEST_F(PlayTest, LevelAdvanceSwitchesTheFolderAndLaunchesTheDots) {
    gWorld.player.pos = Vec2f(512, 384);
    gWorld.AddAttachedDots(200);
    PutEnemy(1, Vec2f(800, 600));
    DotOnShip();
    gWorld.score = 100;
    Frames(1);
    EXPECT_EQ(gWorld.levelIndex, 1);
    EXPECT_EQ(gLevelFolder, "lvl2/");
    EXPECT_EQ(gWorld.enemiesInUse, 0);
    EXPECT_EQ(gWorld.dangerDotsInUse, 0);
    EXPECT_EQ(gWorld.score, 0);
    ASSERT_FALSE(gCaptionQueue.empty());
    EXPECT_EQ(gCaptionQueue.back().imageName, "Text Level1.png");
    EXPECT_EQ(gCaptionQueue.back().duration, 5000.0f);
    // The transition starts in the same frame: the dots fly out from the ship's place.
    EXPECT_TRUE(gWorld.levelTransition);
    EXPECT_FLOAT_EQ(gWorld.transitionFade, 1.0f - 0.016f * 0.6f);
    EXPECT_EQ(gWorld.attachedDotsInUse, 200);
    EXPECT_NEAR(gWorld.attachedDots[0].flyDirection.x, 1.0f, 1e-6f);
    EXPECT_NEAR(gWorld.attachedDots[50].flyDirection.y, 1.0f, 1e-6f);
    EXPECT_NEAR(gWorld.attachedDots[0].pos.x, 512.0f + 0.016f * 440.0f, 1e-3f);
    EXPECT_NEAR(gWorld.attachedDots[0].pos.y, 384.0f, 1e-3f);
}

TEST_F(PlayTest, TransitionEndsByFadeWithAReload) {
    gWorld.AddAttachedDots(10);
    gWorld.score = 100;
    Frames(1);
    for (int i = 0; i < 10; ++i) gWorld.attachedDots[i].flyDirection = Vec2f(0, 0);  // they stay
    int frames = 0;
    while (gWorld.levelTransition && frames < 1000) {
        Frames(1, 100);
        ++frames;
    }
    EXPECT_EQ(frames, 17);  // 1.0 falls by 0.06 per 100 ms frame
    EXPECT_EQ(gWorld.player.maxSpeed, 444.0f);  // the new level's definitions
    EXPECT_EQ(gWorld.attachedDotsInUse, 0);     // the reload emptied the pool
    EXPECT_EQ(gWorld.spawnPause, 6000 - 100);
}

TEST_F(PlayTest, TransitionEndsEarlyWithFewDotsWithoutAReload) {
    gWorld.score = 100;
    Frames(1);  // no dots: the transition ends in the advance frame itself
    EXPECT_FALSE(gWorld.levelTransition);
    EXPECT_EQ(gLevelFolder, "lvl2/");
    EXPECT_EQ(gWorld.player.maxSpeed, 300.0f);  // not reloaded yet
    EXPECT_EQ(gWorld.spawnPause, 6000 - 16);
    EXPECT_EQ(gWorld.levelIndex, 1);
}

TEST_F(PlayTest, LastLevelFreezesTheWorldAndRDoesNothing) {
    gWorld.levelIndex = 4;
    gWorld.score = 500;
    gElapsedMs = 100000;
    Frames(1);
    EXPECT_EQ(gWorld.levelIndex, 5);
    ASSERT_FALSE(gCaptionQueue.empty());
    EXPECT_EQ(gCaptionQueue.back().imageName, "Text Level5.png");
    EXPECT_EQ(gCaptionQueue.back().duration, static_cast<float>(300000 - 100016 + 15000));
    gWorld.player.velocity = Vec2f(100, 0);
    Vec2f before = gWorld.player.pos;
    Input(false, 900, 700, {'r'});
    Frames(5);
    EXPECT_EQ(gWorld.player.pos.x, before.x);  // frozen, and R found no level to reload
    EXPECT_EQ(gLevelFolder, "lvl1/");
}

TEST_F(PlayTest, SplashClickQueuesTheTutorial) {
    gWorld.showSplash = true;
    Frames(3);
    EXPECT_TRUE(gCaptionQueue.empty());
    Input(true, 500, 500);
    Frames(1);
    EXPECT_FALSE(gWorld.showSplash);
    ASSERT_EQ(gCaptionQueue.size(), 3u);
    EXPECT_EQ(gCaptionQueue[0].imageName, "Text TutorialWASD.png");
    EXPECT_EQ(gCaptionQueue[1].imageName, "Text TutorialDrag.png");
    EXPECT_EQ(gCaptionQueue[2].imageName, "Text TutorialBullets.png");
    for (const sCaption& c : gCaptionQueue) {
        EXPECT_EQ(c.duration, 3500.0f);
        EXPECT_EQ(c.delay, 500.0f);
    }
    Input(false, 500, 500);
    Input(true, 500, 500);
    Frames(1);
    EXPECT_EQ(gCaptionQueue.size(), 3u);
}

TEST_F(PlayTest, TimelineQueuesTheEndCaptionOnceAndQuits) {
    gElapsedMs = 300000 - 16;
    Frames(1);
    ASSERT_EQ(gCaptionQueue.size(), 1u);
    EXPECT_EQ(gCaptionQueue.back().imageName, "Text end.png");
    Frames(10);
    EXPECT_EQ(gCaptionQueue.size(), 1u);
    EXPECT_FALSE(gQuit);
    gElapsedMs = 306000 - 16;
    Frames(1);
    EXPECT_TRUE(gQuit);
}

TEST_F(PlayTest, TimelineRunsWithAnEmptyLevelList) {
    gWorld.levelGoals.clear();
    gWorld.levelFolders.clear();
    gWorld.player.velocity = Vec2f(100, 0);
    Vec2f before = gWorld.player.pos;
    gElapsedMs = 306000;
    Input(false, 900, 700, {'r'});
    Frames(1);
    EXPECT_TRUE(gQuit);
    EXPECT_EQ(gWorld.player.pos.x, before.x);
}

TEST_F(PlayTest, ABurstOfFourFliesAlongTheAxes) {
    int slot = PutEnemy(1, Vec2f(500, 400));
    gWorld.enemies[slot].fireTimer = 1;
    Frames(1);
    ASSERT_EQ(gWorld.dangerDotsInUse, 4);
    const float expected[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(gWorld.dangerDots[i].direction.x, expected[i][0], 1e-6f);
        EXPECT_NEAR(gWorld.dangerDots[i].direction.y, expected[i][1], 1e-6f);
        EXPECT_EQ(gWorld.dangerDots[i].color, 1);
        EXPECT_EQ(gWorld.dangerDots[i].texture, "dot1.png");
    }
    EXPECT_EQ(gWorld.enemies[slot].fireTimer, 100000);
}

TEST_F(PlayTest, AbsurdTimingsNeitherWrapNorRelease) {
    int slot = PutEnemy(1, Vec2f(500, 400));
    sEnemy& e = gWorld.enemies[slot];
    e.fireTimer = 1;
    e.fireIntervalMin = INT_MIN;
    e.fireIntervalRange = 0;
    e.burstMin = -5;
    e.burstRange = 0;
    for (sDangerSpawn& s : gWorld.spawns) {
        s.waveTimer = 1;
        s.waveIntervalMin = INT_MIN;
        s.waveSizeMin = 0;
        s.waveSizeRange = -3;
    }
    gWorld.spawnPause = 0;
    Frames(3);
    EXPECT_EQ(gWorld.dangerDotsInUse, 0);
    EXPECT_EQ(gWorld.enemiesInUse, 1);
    EXPECT_EQ(e.fireTimer, -1000000000);  // due again every frame, never wrapping
}

TEST_F(PlayTest, EnemiesBounceOffEdgesAndCorners) {
    int right = PutEnemy(1, Vec2f(1020, 400));
    int corner = PutEnemy(2, Vec2f(1020, 765));
    for (int slot : {right, corner}) gWorld.enemies[slot].speed = 100;
    gWorld.enemies[right].velocity = Vec2f(1, 0);
    gWorld.enemies[corner].velocity = Vec2f(1, 1);
    Frames(1, 100);
    const sEnemy& r = gWorld.enemies[right];
    EXPECT_EQ(r.pos.x, 1024 - 30.0f);
    EXPECT_EQ(r.velocity.x, -1.0f);
    EXPECT_GE(r.velocity.y, -0.5f);
    EXPECT_LE(r.velocity.y, 0.49f);
    const sEnemy& c = gWorld.enemies[corner];
    EXPECT_EQ(c.pos.x, 1024 - 30.0f);
    EXPECT_EQ(c.pos.y, 768 - 30.0f);
    EXPECT_LT(c.velocity.x, 0.0f);
    EXPECT_LT(c.velocity.y, 0.0f);
}

TEST_F(PlayTest, WavesFillTheFreeSlotsAndReportTheRest) {
    std::string out = ReleaseWaves(15);
    EXPECT_EQ(gWorld.enemiesInUse, kEnemyPoolSize);
    EXPECT_EQ(Count(out, "ran out of enemies :(\n"), 45 - kEnemyPoolSize);
    for (int i = 0; i < kEnemyPoolSize; ++i) {
        const sEnemy& e = gWorld.enemies[i];
        EXPECT_TRUE(e.inUse);
        EXPECT_EQ(e.texture, "enemy" + std::to_string(e.color) + ".png");
        EXPECT_GE(e.velocity.x, -0.5f);
        EXPECT_LE(e.velocity.x, 0.49f);
    }
    EXPECT_EQ(gWorld.enemies[0].color, 1);
    EXPECT_EQ(gWorld.enemies[39].color, 3);
}

// A hostile size is tried once per slot of the pool at most: the first spawn
// fills the enemy pool, the other two report each of its slots once; then the
// first enemy fills the danger-dot pool and each other one reports its slots once.
TEST_F(PlayTest, HostileWaveAndBurstSizesTryEachSlotOnce) {
    std::string out = ReleaseWaves(1000000000);
    ASSERT_EQ(gWorld.enemiesInUse, kEnemyPoolSize);
    EXPECT_EQ(Count(out, "ran out of enemies :(\n"), 2 * kEnemyPoolSize);
    EXPECT_EQ(Count(out, "\n"), 2 * kEnemyPoolSize);

    gWorld.spawnPause = 1000000;
    for (sEnemy& e : gWorld.enemies) {
        e.fireTimer = 1;
        e.burstMin = 1000000000;
        e.burstRange = 1;
    }
    // A missing image says so on its first load in the binary, maybe in an
    // earlier test: that line is not counted here.
    testing::internal::CaptureStdout();
    for (const char* name : {"dot.png", "dot1.png", "dot2.png", "dot3.png"}) GetTexture(name);
    testing::internal::GetCapturedStdout();
    out = Frames(1);
    EXPECT_EQ(gWorld.dangerDotsInUse, kDangerDotPoolSize);
    EXPECT_EQ(Count(out, "ran out of bullets :(\n"), (kEnemyPoolSize - 1) * kDangerDotPoolSize);
    EXPECT_EQ(Count(out, "\n"), (kEnemyPoolSize - 1) * kDangerDotPoolSize);
}

TEST_F(PlayTest, SpawnPauseStopsWavesButNotTheOrbitOrRecolouring) {
    gWorld.spawnPause = 5000;
    for (sDangerSpawn& s : gWorld.spawns) s.waveTimer = 1;
    Frames(1);
    EXPECT_EQ(gWorld.enemiesInUse, 0);
    EXPECT_EQ(gWorld.spawns[0].waveTimer, 1);
    const sDangerSpawn& s = gWorld.spawns[1];
    float theta = 2.1f + gElapsedMs * 0.0001f * s.orbitSpeed;
    EXPECT_NEAR(s.pos.x, 512 + std::sin(theta) * 250, 0.01);
    gWorld.player.pos = s.pos;
    gWorld.player.velocity = Vec2f(0, 0);
    gElapsedMs -= 16;  // the spawn comes back to the same place
    Frames(1);
    EXPECT_EQ(gWorld.player.color, 2);
}

TEST_F(PlayTest, ShipSteersDeceleratesAndStaysInTheArena) {
    // Moving at 300 with a deceleration of 600 it stops after about half a second.
    gWorld.player.pos = Vec2f(500, 400);
    gWorld.player.velocity = Vec2f(300, 0);
    Frames(26, 20);
    EXPECT_EQ(gWorld.player.velocity.x, 0.0f);
    float stopped = gWorld.player.pos.x;
    Frames(5);
    EXPECT_EQ(gWorld.player.pos.x, stopped);

    // Pushed against the left edge the ship sits at x = size with no x speed.
    Input(false, 900, 700, {'a'});
    Frames(200, 20);
    EXPECT_EQ(gWorld.player.pos.x, 40.0f);
    EXPECT_EQ(gWorld.player.velocity.x, 0.0f);

    // Each key caps the side it pushes toward, right after its own change.
    gFrameSeconds = 0.5f;
    gWorld.player.velocity = Vec2f(0, 0);
    gWorld.HandleKeys();
    EXPECT_EQ(gWorld.player.velocity.x, -300.0f);
    Input(false, 900, 700, {'w', 's'});
    gFrameSeconds = 0.02f;
    gWorld.player.velocity = Vec2f(0, 0);
    gWorld.HandleKeys();
    EXPECT_EQ(gWorld.player.velocity.y, 0.0f);  // W and S together cancel
}

TEST_F(PlayTest, RReloadsOnlyWithDReleased) {
    PutEnemy(1, Vec2f(800, 600));
    Input(false, 900, 700, {'r', 'd'});
    Frames(1);
    EXPECT_EQ(gWorld.enemiesInUse, 1);
    Input(false, 900, 700);
    Input(false, 900, 700, {'r'});
    Frames(1);
    EXPECT_EQ(gWorld.enemiesInUse, 0);
    EXPECT_EQ(gLevelFolder, "lvl1/");
}

TEST_F(PlayTest, AimFollowsTheMouse) {
    TakeInputSnapshot(nullptr, 0, 0, 1024, 0);
    gWorld.AimAtMouse();
    EXPECT_EQ(gWorld.aim.pos.x, 1024.0f);
    EXPECT_EQ(gWorld.aim.pos.y, 768.0f);
}

// The pad as a player uses it: the right stick sweeps the aim along a row of
// enemies with the trigger held, and letting the trigger go launches.
TEST_F(PlayTest, TheRightStickSweepsARowWithTheTriggerHeld) {
    PutEnemy(1, Vec2f(300, 300));
    PutEnemy(1, Vec2f(500, 300));
    PutEnemy(2, Vec2f(700, 300));
    PutEnemy(2, Vec2f(500, 600));  // off the row
    Input(false, 150, 300);
    TakePadSnapshot(sPadState{}, true);
    Frames(1);  // the aim starts under the pointer
    sPadState pad;
    pad.rightX = 1;
    pad.rightTrigger = 1;
    std::string out;
    while (gWorld.aim.pos.x < 800) {
        TakePadSnapshot(pad, false);
        out += Frames(1);
        ASSERT_LT(gElapsedMs, 10000) << "the aim did not cross the row";
    }
    EXPECT_FLOAT_EQ(gWorld.aim.pos.y, 300);
    EXPECT_EQ(Count(out, "collision\n"), 3);
    EXPECT_EQ(gWorld.enemies[3].chainOrder, 0);
    TakePadSnapshot(sPadState{}, false);
    out = Frames(1);
    EXPECT_EQ(Count(out, " is shot\n"), 3) << out;
    EXPECT_NE(out.find("enemy nr:2 in select chain 3 is shot"), std::string::npos) << out;
    EXPECT_EQ(gWorld.projectilesInUse, 3);
}

TEST(ArenaHelpers, OutsideOnlyAWholeMarginBeyondAnEdge) {
    EXPECT_TRUE(OutsideArena(Vec2f(-5, 100), 4));
    EXPECT_FALSE(OutsideArena(Vec2f(-5, 100), 5));
    EXPECT_TRUE(OutsideArena(Vec2f(1030, 100), 5));
    EXPECT_TRUE(OutsideArena(Vec2f(100, 780), 10));
    EXPECT_FALSE(OutsideArena(Vec2f(100, 777), 10));
    EXPECT_TRUE(OutsideArena(Vec2f(100, -11), 10));
}

TEST(LevelDisplay, PercentOfTheGoal) {
    EXPECT_EQ(LevelPercent(50, 200), 25);
    EXPECT_EQ(LevelPercent(-335, 1000), -33);
    EXPECT_EQ(LevelPercent(210, 200), 105);
    EXPECT_EQ(LevelPercent(7, 0), 100);
}

// Level 2 at 37 % of its goal of 200 with 123456 ms left: "2" at (64, 660),
// "37" from (64, 560) with the percent sign at (124, 560), and the time from
// (464, 460) at 30 % opacity; digits 32 by 64, read over black.
TEST_F(PlayTest, TheHudShowsLevelPercentAndTimeInDigits) {
    gWorld.levelIndex = 1;
    gWorld.score = 74;
    for (sDangerSpawn& s : gWorld.spawns) s.orbitRadius = 0;  // out of the time's way
    gElapsedMs = 300000 - 123456 - 16;
    ResetPlayfield();
    Frames(1);
    const struct {
        int x, y;
        Rgba colour;
    } pixels[] = {
        {64, 660, DigitColour('2')}, {49, 630, DigitColour('2')}, {64, 610, {0, 0, 0, 255}},
        {96, 660, {0, 0, 0, 255}},   {64, 560, DigitColour('3')}, {96, 560, DigitColour('7')},
        {130, 560, kPercent},        {130, 600, {0, 0, 0, 255}},  {447, 460, {0, 0, 0, 255}},
    };
    for (const auto& p : pixels) EXPECT_TRUE(NearColour(ReadBack(p.x, p.y), p.colour)) << p.x << "," << p.y;
    const std::string time = "123456";
    for (size_t i = 0; i < time.size(); ++i)
        EXPECT_TRUE(NearColour(ReadBack(464 + 32 * static_cast<int>(i), 460), Scaled(DigitColour(time[i]), 0.3f)))
            << "time digit " << i;
    EXPECT_TRUE(NearColour(ReadBack(464 + 32 * 6, 460), Rgba{0, 0, 0, 255}));
}

TEST_F(PlayTest, AttachedDotsSitOnRingsAndGrowIn) {
    gWorld.player.size = 40;
    gWorld.AddAttachedDots(41);
    EXPECT_EQ(gWorld.attachedDots[4].growDelay, 40);
    EXPECT_NEAR(gWorld.attachedDots[0].pos.x, 20.0f, 1e-4f);
    EXPECT_NEAR(gWorld.attachedDots[40].pos.x, 24.0f, 1e-4f);  // second ring: (dot + ship) / 2
    EXPECT_NEAR(gWorld.attachedDots[40].pos.y, 0.0f, 1e-4f);

    // Stored offsets and sizes never change while drawing, whatever the sway.
    Frames(1);
    EXPECT_EQ(gWorld.attachedDots[0].growth, 0.25f);
    EXPECT_EQ(gWorld.attachedDots[4].growth, 0.0f);  // still waiting out its delay
    gWorld.levelIndex = 3;
    Frames(4);
    EXPECT_EQ(gWorld.attachedDots[0].size, 8.0f);
    EXPECT_EQ(gWorld.attachedDots[0].growth, 1.0f);
    EXPECT_NEAR(gWorld.attachedDots[40].pos.x, 24.0f, 1e-4f);

    // A full pool drops the rest of a batch without a message.
    testing::internal::CaptureStdout();
    gWorld.AddAttachedDots(kAttachedDotPoolSize);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(gWorld.attachedDotsInUse, kAttachedDotPoolSize);
}

// ---- Pause ------------------------------------------------------------------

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

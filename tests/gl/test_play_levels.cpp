// Danger dots, the level's end and the next level, the splash screen and the
// timeline's captions.
#include "tests/gl/play_test.h"

namespace {

// A hit costs 335 dots and 335 points, but only the dots stop at zero: 100 dots become 0 while the
// score goes from 50 to -285.
TEST_F(PlayTest, DangerDotTakesDotsAndPointsWithAShield) {
    gWorld.AddAttachedDots(100);
    gWorld.score = 50;
    DotOnShip();
    Frames(1);
    EXPECT_EQ(gWorld.attachedDotsInUse, 0);
    EXPECT_EQ(gWorld.score, 50 - 335);
    EXPECT_EQ(gWorld.dangerDotsInUse, 0);
}

// One toll of 335 leaves 65 of the 400 dots; a second would leave none. The other danger dot stays
// in the pool.
TEST_F(PlayTest, TwoDangerDotsInOneFrameCountOnce) {
    gWorld.AddAttachedDots(400);
    DotOnShip();
    DotOnShip();
    Frames(1);
    EXPECT_EQ(gWorld.attachedDotsInUse, 65);
    EXPECT_EQ(gWorld.score, -335);
    EXPECT_EQ(gWorld.dangerDotsInUse, 1);
}

// With no attached dots a hit ends the run: the 42 points go to lastScore, and to bestScore
// because they beat 10, before the score is cleared.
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
    // The score meets the level's goal in the same frame as the danger dot touches the ship. The
    // advance wins: all 200 dots remain and the score is 0, not -335.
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
    // The directions divide a full circle evenly, so dot 50 of 200 points a quarter turn on from
    // dot 0.
    EXPECT_NEAR(gWorld.attachedDots[50].flyDirection.y, 1.0f, 1e-6f);
    EXPECT_NEAR(gWorld.attachedDots[0].pos.x, 512.0f + 0.016f * 440.0f, 1e-3f);
    EXPECT_NEAR(gWorld.attachedDots[0].pos.y, 384.0f, 1e-3f);
}

TEST_F(PlayTest, TransitionEndsByFadeWithAReload) {
    gWorld.AddAttachedDots(10);
    gWorld.score = 100;
    Frames(1);
    // This must follow the advance frame, which sets the directions. Dots that flew away could end
    // the transition before the fade does.
    for (int i = 0; i < 10; ++i) gWorld.attachedDots[i].flyDirection = Vec2f(0, 0);  // they stay
    int frames = 0;
    while (gWorld.levelTransition && frames < 1000) {
        Frames(1, 100);
        ++frames;
    }
    // The advance frame already took 0.0096, so 16 of these frames leave 0.0304 and the 17th
    // passes zero.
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
    // The folder has switched, but the new level's 444 is not in force, because this ending does
    // no reload.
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
    // The clock moves on before the caption is made: 199984 ms are left to the 300000 mark, plus
    // 15000, which gives 214984.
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
    // The release makes the next press a new click; with the splash gone it must not queue the
    // captions again.
    Input(false, 500, 500);
    Input(true, 500, 500);
    Frames(1);
    EXPECT_EQ(gCaptionQueue.size(), 3u);
}

TEST_F(PlayTest, TimelineQueuesTheEndCaptionOnceAndQuits) {
    // The frame's own 16 ms brings the clock to exactly 300000, so reaching the mark is enough to
    // queue the caption.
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
    // Even index 0 is outside the emptied lists, so neither the frame nor R may look up a level,
    // yet the clock must still quit the game.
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

}  // namespace

// The world's frame: splash screen, timeline, level flow and the play steps in drawing order.
#include <GL/glew.h>

#include <algorithm>
#include <climits>

#include "base/constants.h"
#include "core/clock.h"
#include "core/controls.h"
#include "core/quit.h"
#include "game/world.h"
#include "render/caption.h"
#include "render/digits.h"
#include "render/draw.h"
#include "render/image_names.h"
#include "render/texture.h"

float gFrameSeconds = 0.0f;
bool gEndCaptionShown = false;
bool gMotionReduced = false;
bool gFlashesReduced = false;
const char* gSplashImage = "splash.png";
const char* gFlyCaptionImage = "Text TutorialWASD.png";

// Goals come from a data file: a sum of huge ones must not wrap around.
static int SaturatingAdd(int a, int b) {
    // Added in 64 bits, then clamped: 2147483647 + 1 stays 2147483647.
    long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

void sGameWorld::Update() {
    if (!Headless()) glDisable(GL_DEPTH_TEST);
    gFrameSeconds = static_cast<float>(gFrameDelta) * 0.001f;

    if (showSplash) {
        GetTexture(gSplashImage)->Bind(0);
        QuadColor(1, 1, 1, 1);
        DrawQuad(Vec2f(kArenaWidth / 2, kArenaHeight / 2), Vec2f(kArenaWidth, kArenaHeight));
        if (IsConfirmClicked()) {
            showSplash = false;
            QueueCaption(gFlyCaptionImage, 3500, 500);
            QueueCaption("Text TutorialDrag.png", 3500, 500);
            QueueCaption("Text TutorialBullets.png", 3500, 500);
        }
        return;
    }

    HandleKeys();
    AimAtMouse();
    QuadColor(1, 1, 1, 1);
    QuadPushMatrix();

    if (gElapsedMs >= kEndCaptionMs && !gEndCaptionShown) {
        gEndCaptionShown = true;
        QueueCaption("Text end.png", 5000, 0);
    }
    if (gElapsedMs >= kQuitMs) gQuit = true;

    // Once every level is done (or there are none) the world stands still.
    if (levelIndex >= static_cast<int>(levelGoals.size()) || UpdateLevelProgress()) {
        QuadPopMatrix();
        return;
    }
    if (levelTransition) UpdateLevelTransition();
    MovePlayer();

    QuadEnableBlend();
    QuadBlendFunc(GL_SRC_ALPHA, GL_ONE);

    spawnPause -= gFrameDelta;
    bool spawnsReady = false;
    if (spawnPause <= 0) {
        spawnPause = 0;
        spawnsReady = true;
    }
    UpdateSpawns(spawnsReady);
    UpdateEnemies();

    QuadColor(1, 1, 1, 1);
    DrawObject(player);
    DrawObject(aim);

    UpdateProjectiles();
    UpdateAttachedDots();
    UpdateDangerDots();
    DrawHud();

    QuadColor(1, 1, 1, 1);
    QuadPopMatrix();
}

bool sGameWorld::UpdateLevelProgress() {
    if (score < levelGoals[levelIndex]) return false;
    ++levelIndex;
    clearedScore = SaturatingAdd(clearedScore, score);
    const int levelCount = static_cast<int>(levelGoals.size());
    if (levelIndex >= levelCount) {
        // The last caption stays up past the end of the game.
        const float shownMs = static_cast<float>((kEndCaptionMs - gElapsedMs) + 15000);
        QueueCaption(LevelCaptionImageName(kLevelCaptionCount), shownMs, 0);
        return true;
    }
    if (levelIndex < kLevelCaptionCount) QueueCaption(LevelCaptionImageName(levelIndex), 5000, 0);

    gLevelFolder = levelFolders[levelIndex];
    ClearEnemiesAndDangerDots();
    levelTransition = true;
    transitionFade = 1.0f;
    score = 0;

    // The dots fly out from the ship in a full circle; their positions become absolute.
    for (int i = 0; i < attachedDotsInUse; ++i) {
        float h = static_cast<float>(static_cast<double>(i) / attachedDotsInUse);
        sAttachedDot& dot = attachedDots[i];
        dot.flyDirection = Vec2f(FCos(kTwoPi * h), FSin(kTwoPi * h));
        dot.pos = player.pos;
    }
    return false;
}

void sGameWorld::UpdateLevelTransition() {
    for (int i = 0; i < attachedDotsInUse; ++i) {
        sAttachedDot& dot = attachedDots[i];
        dot.pos += dot.flyDirection * gFrameSeconds * 440.0f;
        if (OutsideArena(dot.pos, dot.size)) {
            dot.inUse = false;
            FreeAttachedDot(i);
        }
    }
    if (attachedDotsInUse <= 2) {
        levelTransition = false;
        spawnPause = 6000;
    }
    transitionFade -= gFrameSeconds * 0.6f;
    if (transitionFade <= 0.0f) {
        spawnPause = 6000;
        ReloadAll();
        levelTransition = false;
        return;
    }
    if (gMotionReduced) return;
    float amplitude = (transitionFade * 18.0f) * (transitionFade * 18.0f);
    // Each swing of the view over the dark arena flashes its glowing half; at
    // a tenth of the pace it swings about once a second.
    double t = static_cast<double>(gElapsedMs) * (gFlashesReduced ? 0.1 : 1.0);
    QuadTranslate(static_cast<float>(Sine(t * 0.03 + transitionFade * 2.1) * amplitude),
                  static_cast<float>(Cosine(t * 0.0765 + transitionFade * 2.1543) * amplitude));
}

int sGameWorld::GameTotal() const {
    // Past the last level the score is the last level's, already counted.
    const bool playing = levelIndex < static_cast<int>(levelGoals.size());
    // A negative score adds nothing to the total.
    return playing && score > 0 ? SaturatingAdd(clearedScore, score) : clearedScore;
}

int sGameWorld::LevelReached() const {
    // Capped because levelIndex equals the level count after the last level: with 5 levels, index
    // 5 gives 5, not 6.
    return std::min(levelIndex + 1, static_cast<int>(levelGoals.size()));
}

int LevelPercent(int score, int goal) {
    // A goal of 0 is reached from the start.
    if (goal == 0) return 100;
    // Widened before multiplying, since score * 100 can exceed an int. The division truncates: 2
    // of 3 gives 66.
    return static_cast<int>(static_cast<long long>(score) * 100 / goal);
}

void sGameWorld::DrawHud() {
    const Vec2f digit(32, 64);
    DrawNumber(levelIndex + 1, Vec2f(64, 660), digit);

    DrawNumber(LevelPercent(score, levelGoals[levelIndex]), Vec2f(64, 560), digit);
    GetTexture("0-9/Percent.png")->Bind(0);
    DrawQuad(Vec2f(124, 560), digit);

    // This faint colour stays set until Update restores full white after the call.
    QuadColor(1, 1, 1, 0.3f);
    DrawNumber(kEndCaptionMs - gElapsedMs, Vec2f(464, 460), digit);
}

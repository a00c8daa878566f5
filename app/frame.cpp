#include "core/frame.h"

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <climits>

#include "core/display.h"
#include "core/input.h"
#include "core/results.h"
#include "daily/daily_screen.h"
#include "core/volume.h"
#include "audio/audio.h"
#include "fx/particles.h"
#include "base/constants.h"
#include "game/world.h"
#include "ghost/curve.h"
#include "ghost/ghost.h"
#include "render/caption.h"
#include "render/draw.h"
#include "render/framebuffer.h"
#include "render/texture.h"
#include "replay/watch_mark.h"
#include "saves/replay_file.h"
#include "settings/comfort.h"

int gFrameDelta = 0;
int gElapsedMs = 0;
float gMusicIntensity = 0.0f;

static bool gClockStarted = false;
static unsigned gPrevTicks = 0;

void StepMusicIntensity(int attachedDotsInUse) {
    float target = static_cast<float>(attachedDotsInUse / 1000.0);
    if (target > gMusicIntensity) gMusicIntensity += 0.001f;
    if (target < gMusicIntensity) gMusicIntensity -= 0.001f;
    if (gMusicIntensity > 1.0f) gMusicIntensity = 1.0f;
    if (gMusicIntensity < 0.0f) gMusicIntensity = 0.0f;
}

void AdvanceFrameClock(unsigned nowTicks) {
    const bool started = gClockStarted;
    if (!gClockStarted) {
        gClockStarted = true;
        gPrevTicks = nowTicks;
    }
    // A frame is a step of 1 to kReplayMaxFrameMs ms, the first of a fresh
    // clock none: a replay of the game holds no other. Ticks that stood still
    // or went back (the browser's follow the wall clock) count as 1 ms, a
    // longer stall (a suspended machine) as the longest step; the difference
    // stays right across the 49-day wrap.
    const unsigned step = nowTicks - gPrevTicks;
    if (!started) {
        gFrameDelta = 0;
    } else if (step == 0 || step > static_cast<unsigned>(INT_MAX)) {
        gFrameDelta = 1;
    } else {
        gFrameDelta = static_cast<int>(std::min<unsigned>(step, static_cast<unsigned>(kReplayMaxFrameMs)));
    }
    gPrevTicks = nowTicks;
    gElapsedMs += gFrameDelta;
}

void ResetFrameClock() { gClockStarted = false; }

void HoldFrameClock(unsigned nowTicks) {
    gClockStarted = true;
    gPrevTicks = nowTicks;
    gFrameDelta = 0;
}

bool StartPlayClock(unsigned nowTicks) {
    if (!gWorld.showSplash || !IsConfirmClicked()) return false;
    gElapsedMs = 0;
    HoldFrameClock(nowTicks);
    return true;
}

void UpdateWorld() { gWorld.Update(); }

void RunFrame() { RunFrame(SDL_GetTicks()); }

void RunFrame(unsigned nowTicks) {
    StepMusicIntensity(gWorld.attachedDotsInUse);
    SetMusicMix(gMusicIntensity);

    UpdateNoteQueue();
    UpdateRocketQueue();
    UpdatePowerUpQueue();

    BeginPlayfieldFrame();

    AdvanceFrameClock(nowTicks);

    GetTexture("Backdrop.png")->Bind(0);
    QuadColor(1, 1, 1, 1);
    DrawQuad(Vec2f(512, 462), Vec2f(1024, 1024));

    for (const sDangerSpawn& spawn : gWorld.spawns) {
        gSpawnParticles.emitterPos = spawn.pos;
        gSpawnParticles.UpdateAndDraw();
    }

    DrawGhost(gElapsedMs);
    UpdateWorld();
    NoteGameCurve(gElapsedMs);
    DrawCaptions();
    DrawResults(gElapsedMs);
    DrawEndCurve(gElapsedMs);
    DrawPace(gElapsedMs);
    DrawSplashKeys();
    DrawVolumeLevel(nowTicks);
    DrawRecordsMarks();
    DrawDailyEntry();
    gFrameBuffer.Unbind();
}

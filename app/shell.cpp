#include "app/shell.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cstdlib>
#include <iostream>

#include "app/ahead.h"
#include "core/board.h"
#include "core/display.h"
#include "core/events.h"
#include "core/frame.h"
#include "app/game_records.h"
#include "core/input.h"
#include "core/pause.h"
#include "core/platform.h"
#include "core/results.h"
#include "core/volume.h"
#include "core/window_mode.h"
#include "daily/daily_screen.h"
#include "audio/audio.h"
#include "base/keys.h"
#include "game/world.h"
#include "ghost/curve.h"
#include "ghost/ghost.h"
#include "records/records.h"
#include "replay/recording.h"
#include "world_view/world_view.h"
#include "settings/settings_screen.h"

void StartUp(const sResolution* window) {
    PrintStartLines();

    DrawStraightIntoWindow();
    PlatformPreparePads();
    // These lines are the game's fixed output, word for word: tests and the
    // record of how the game always behaved read them.
    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) {
        std::cout << "EROREROC OCK" << std::endl;
    }
    PlatformOpenPad();

    InitAudio();
    StartMusic();
    LoadScores();
    LoadVolume();

    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (info == nullptr) std::cout << "EROREROC OCK 55" << std::endl;

    sResolution res;
    res.width = gWindowWidth;
    res.height = gWindowHeight;
    if (window != nullptr) {
        res = *window;
    } else {
        ReadResolutionFile("resolution.vimt", res);
    }
    gWindowWidth = res.width;
    gWindowHeight = res.height;
    // Without video info there are no hardware bits to add.
    unsigned flags = BuildVideoFlags(res.fullscreen, info && info->hw_available, info && info->blit_hw);

    PlatformSetWindowIdentity();
    StartLoadingImagesAhead();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    PlatformAskForDisplayPacing();
    if (SDL_SetVideoMode(gWindowWidth, gWindowHeight, 32, flags) == nullptr) {
        // Fixed output, as at the top of StartUp.
        std::cout << "could not open the game window: " << SDL_GetError() << std::endl;
        ShutDown();
        std::exit(1);
    }
    ResizeWindow(gWindowWidth, gWindowHeight);
    glewInit();
    InitGame();
    gElapsedMs = 0;
    SDL_ShowCursor(SDL_DISABLE);
    ArmRecording();
    InitRecords();
}

bool MainLoopPass() {
    if (RecordsWatchPass()) {
        SDL_GL_SwapBuffers();
        return !gQuit;
    }
    DrainEvents();
    UpdateInput();
    DailyPass();
    // The settings, the records and the demo live on the splash screen, in place of its frame.
    if (gWorld.showSplash && !gQuit && !gQuitRequested && SettingsPass(SDL_GetTicks())) {
        SDL_GL_SwapBuffers();
        return !gQuit;
    }
    if (gWorld.showSplash && !gQuit && !gQuitRequested && RecordsPass(SDL_GetTicks())) {
        SDL_GL_SwapBuffers();
        return !gQuit;
    }
    // Escape still held from the records quits nothing until let go.
    const bool escapeHeldOver = EscapeHeldOver() | SettingsEscapeHeldOver();
    if ((IsKeyDown(kKeyEscape) && !escapeHeldOver) || gQuitRequested) gQuit = true;
    // Start works as P does.
    if (IsPausePressed()) TogglePause();
    const unsigned now = SDL_GetTicks();
    // The game's time begins with the click that starts it, and the replay
    // keeps it from there.
    const bool started = StartPlayClock(now);
    if (started) {
        ResetGameCurve();
        StartRace();
        if (!GhostChosen()) FindBestCurve();
    }
    RecordFrameStart();
    if (started) NoteGameStarted();
    RunPausableFrame(now);
    RecordFrameEnd();
    NoteGameProgress(gElapsedMs);
    NoteRace(gElapsedMs);
    SDL_GL_SwapBuffers();
    static bool firstFrameShown = false;
    if (!firstFrameShown) {
        firstFrameShown = true;
        StartLoadingSoundsAhead();
    }
    return !gQuit;
}

void ShutDown() {
    StopLoadingAhead();
    ShutDownAudio();
    SDL_Quit();
}

int RunGame() {
    StartUp();
    StartBoard();
    InitDaily();
    while (MainLoopPass()) {
    }
    KeepGameRecords();
    ShutDown();
    StopBoard();
    return 0;
}

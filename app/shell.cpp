#include "app/shell.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "app/ahead.h"
#include "app/board.h"
#include "app/display.h"
#include "app/frame.h"
#include "app/input.h"
#include "app/pause.h"
#include "app/platform.h"
#include "app/playback.h"
#include "app/recording.h"
#include "app/records.h"
#include "app/results.h"
#include "app/volume.h"
#include "app/world_view.h"
#include "audio/audio.h"
#include "game/labels.h"
#include "game/world.h"
#include "io/file_in.h"
#include "render/draw.h"
#include "render/framebuffer.h"
#include "saves/replay_folder.h"

void ReadResolution(std::istream& in, sResolution& res) {
    std::string fullscreen;
    SkipLabel(in);
    ReadText(in, fullscreen);
    res.fullscreen = fullscreen == "true" || fullscreen == "TRUE";
    SkipLabel(in);
    ReadNumber(in, res.width);
    SkipLabel(in);
    ReadNumber(in, res.height);
}

void ReadResolutionFile(const std::string& path, sResolution& res) {
    std::string text;
    if (!ReadFileWithin(path, kTextFileLimit, text)) return;
    std::istringstream in(text);
    ReadResolution(in, res);
}

unsigned BuildVideoFlags(bool fullscreen, bool hwAvailable, bool blitHw) {
    unsigned flags = SDL_OPENGL;
    flags |= SDL_HWSURFACE | SDL_ASYNCBLIT;
    flags |= SDL_HWPALETTE;
    flags |= SDL_RESIZABLE;
    if (fullscreen) flags |= SDL_FULLSCREEN;
    if (hwAvailable) flags |= SDL_HWSURFACE;
    if (blitHw) flags |= SDL_HWACCEL;
    return flags;
}

void DrawStraightIntoWindow() { setenv("SDL12COMPAT_OPENGL_SCALING", "0", 1); }

// Commands taken from key events, so that a short tap is never missed between frames.
static void OnKeyDown(const SDL_keysym& key) {
    if (WorldViewTyping()) {
        NoteWorldTyping(key.sym, (key.mod & KMOD_SHIFT) != 0);
        return;
    }
    NoteRecordsKey(PlatformKeyIndex(key.sym));
    if (IsFullscreenKey(key.sym, key.mod)) {
        ToggleFullscreen();
    } else if (key.sym == SDLK_p) {
        TogglePause();
    } else {
        OnVolumeKey(key.sym, SDL_GetTicks());
    }
}

static void DrainEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            gQuit = true;
        } else if (event.type == SDL_VIDEORESIZE) {
            ResizeWindow(event.resize.w, event.resize.h);
        } else if (event.type == SDL_ACTIVEEVENT) {
            OnActiveEvent(event.active.gain != 0, event.active.state);
        } else if (event.type == SDL_KEYDOWN) {
            LatchKeyPress(PlatformKeyIndex(event.key.keysym.sym));
            OnKeyDown(event.key.keysym);
        } else if (event.type == SDL_MOUSEBUTTONDOWN) {
            LatchButtonPress(event.button.button);
        }
    }
}

void StartUp(const sResolution* window) {
    PrintStartLines();

    DrawStraightIntoWindow();
    PlatformPreparePads();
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
    // The records and the demo live on the splash screen, in place of its frame.
    if (gWorld.showSplash && !gQuit && !gQuitRequested && RecordsPass(SDL_GetTicks())) {
        SDL_GL_SwapBuffers();
        return !gQuit;
    }
    // Escape still held from the records quits nothing until let go.
    const bool escapeHeldOver = EscapeHeldOver();
    if ((IsKeyDown(SDLK_ESCAPE) && !escapeHeldOver) || gQuitRequested) gQuit = true;
    // Start works as P does.
    if (IsPausePressed()) TogglePause();
    const unsigned now = SDL_GetTicks();
    // The game's time begins with the click that starts it, and the replay
    // keeps it from there.
    StartPlayClock(now);
    RecordFrameStart();
    RunPausableFrame(now);
    RecordFrameEnd();
    NoteGameProgress(gElapsedMs);
    SDL_GL_SwapBuffers();
    static bool firstFrameShown = false;
    if (!firstFrameShown) {
        firstFrameShown = true;
        StartLoadingSoundsAhead();
    }
    return !gQuit;
}

static void WriteGameRecords() {
    // A row's replay comes and goes with the row, under the table's lock: a
    // game ending at the same moment cannot take a row out between the two.
    const sScoreOutcome outcome = RecordGameResult(gElapsedMs, [](const sScoreOutcome& saved) {
        if (saved.rank > 0) KeepReplayForRow(saved.id);
        RemoveReplaysOfRows(saved.leftIds);
    });
    SaveLastReplay();
    if (Recording()) SendFinishedGame(outcome.id, RecordedReplayBytes());
}

void KeepGameRecords() { PlatformSavePlayerFiles(WriteGameRecords); }

void ShutDown() {
    StopLoadingAhead();
    ShutDownAudio();
    SDL_Quit();
}

int RunGame() {
    StartUp();
    StartBoard();
    while (MainLoopPass()) {
    }
    KeepGameRecords();
    ShutDown();
    StopBoard();
    return 0;
}

int RunReplay(const std::string& path, bool check) {
    sReplay replay;
    if (!LoadReplay(path, replay)) return 2;
    sResolution window;
    if (check) {
        // Nothing is shown or heard: the smallest window, no sound device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Mesa's software renderer is quickest here drawing in this thread.
        setenv("LP_NUM_THREADS", "0", 0);
        window.width = 128;
        window.height = 96;
    }
    StartUp(check ? &window : nullptr);
    // Watched with its sound effects and its mark; a check hears nothing.
    if (!check) {
        StartLoadingSoundsAhead();
        SetWatchMark(eWatchMark::kReplay);
    }
    const int status = PlayReplay(replay, check);
    ShutDown();
    return status;
}

int RunCheck(const std::string& path, bool digests, std::ostream* result) {
    std::string bytes;
    if (!ReadReplayFile(path, bytes)) return 2;
    CopyResultLineTo(result);
    NoteOpeningTo(result);
    std::ostream* digestsTo = result != nullptr ? result : &std::cout;
    return CheckReplay(path, bytes, digests ? digestsTo : nullptr);
}

// Loaded into the game with LD_PRELOAD: attaches a virtual game controller of
// SDL 2 (under the SDL 1.2 compatibility layer) before the 1.2 layer counts its
// pads, and sets its axes and buttons from lines the test writes into the
// FIFO named by VIRTUAL_PAD_FIFO:
//   axis <n> <value>      n in SDL 2's controller order, value -32768..32767
//   button <n> <0|1>
//   detach                the pad goes away, as when it is unplugged
//   frames <n>            done once the game has shown n more frames: after a
//                         release, "frames 2" means a whole frame read the pad
//                         without the press, however long a loaded machine's
//                         frames are
// Each line done is counted in VIRTUAL_PAD_DONE (a file) if that is set.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tests/support/preload_count.h"

typedef struct SDL2Joystick SDL2Joystick;

static int (*InitSubSystem2)(unsigned);
static int (*AttachVirtual2)(int, int, int, int);
static int (*DetachVirtual2)(int);
static SDL2Joystick* (*JoystickOpen2)(int);
static int (*SetVirtualAxis2)(SDL2Joystick*, int, short);
static int (*SetVirtualButton2)(SDL2Joystick*, int, unsigned char);

static int gDevice = -1;
static SDL2Joystick* gPad;

// The frames the game has shown, counted at each SDL_GL_SwapBuffers.
static pthread_mutex_t gFrameLock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t gFrameShown = PTHREAD_COND_INITIALIZER;
static long gFrames;

static void WaitFrames(long n) {
    pthread_mutex_lock(&gFrameLock);
    const long until = gFrames + n;
    while (gFrames < until) pthread_cond_wait(&gFrameShown, &gFrameLock);
    pthread_mutex_unlock(&gFrameLock);
}

void SDL_GL_SwapBuffers(void) {
    static void (*swap)(void);
    if (swap == NULL) swap = (void (*)(void))dlsym(RTLD_NEXT, "SDL_GL_SwapBuffers");
    if (swap != NULL) swap();
    pthread_mutex_lock(&gFrameLock);
    ++gFrames;
    pthread_cond_broadcast(&gFrameShown);
    pthread_mutex_unlock(&gFrameLock);
}

static void* Listen(void* unused) {
    (void)unused;
    const char* path = getenv("VIRTUAL_PAD_FIFO");
    FILE* in = fopen(path, "r");
    if (in == NULL) return NULL;
    char line[128];
    long done = 0;
    while (fgets(line, sizeof line, in) != NULL) {
        int index = 0, value = 0;
        if (sscanf(line, "axis %d %d", &index, &value) == 2) {
            SetVirtualAxis2(gPad, index, (short)value);
        } else if (sscanf(line, "button %d %d", &index, &value) == 2) {
            SetVirtualButton2(gPad, index, (unsigned char)value);
        } else if (sscanf(line, "frames %d", &value) == 1) {
            WaitFrames(value);
        } else if (strncmp(line, "detach", 6) == 0) {
            DetachVirtual2(gDevice);
        }
        CountDone("VIRTUAL_PAD_DONE", ++done);
    }
    fclose(in);
    return NULL;
}

static int AttachPad(void) {
    void* sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (sdl2 == NULL) return -1;
    InitSubSystem2 = (int (*)(unsigned))dlsym(sdl2, "SDL_InitSubSystem");
    AttachVirtual2 = (int (*)(int, int, int, int))dlsym(sdl2, "SDL_JoystickAttachVirtual");
    DetachVirtual2 = (int (*)(int))dlsym(sdl2, "SDL_JoystickDetachVirtual");
    JoystickOpen2 = (SDL2Joystick * (*)(int)) dlsym(sdl2, "SDL_JoystickOpen");
    SetVirtualAxis2 = (int (*)(SDL2Joystick*, int, short))dlsym(sdl2, "SDL_JoystickSetVirtualAxis");
    SetVirtualButton2 = (int (*)(SDL2Joystick*, int, unsigned char))dlsym(sdl2, "SDL_JoystickSetVirtualButton");
    if (!InitSubSystem2 || !AttachVirtual2 || !DetachVirtual2 || !JoystickOpen2 || !SetVirtualAxis2 ||
        !SetVirtualButton2)
        return -1;
    if (InitSubSystem2(0x200 /* SDL_INIT_JOYSTICK */) < 0) return -1;
    // A game controller's layout: 6 axes, 15 buttons, no hat.
    gDevice = AttachVirtual2(1 /* SDL_JOYSTICK_TYPE_GAMECONTROLLER */, 6, 15, 0);
    if (gDevice < 0) return -1;
    gPad = JoystickOpen2(gDevice);
    if (gPad == NULL) return -1;
    // Triggers rest released, at the bottom of their range.
    SetVirtualAxis2(gPad, 4, -32768);
    SetVirtualAxis2(gPad, 5, -32768);
    pthread_t thread;
    if (getenv("VIRTUAL_PAD_FIFO") != NULL) {
        if (pthread_create(&thread, NULL, Listen, NULL) != 0) return -1;
        pthread_detach(thread);
    }
    return 0;
}

// The SDL 1.2 entry point: the pad is attached first, once.
int SDL_Init(unsigned flags) {
    static int attached = 0;
    if (!attached) {
        attached = 1;
        if (AttachPad() < 0) fprintf(stderr, "virtual_pad: could not attach the pad\n");
    }
    int (*init12)(unsigned) = (int (*)(unsigned))dlsym(RTLD_NEXT, "SDL_Init");
    return init12 != NULL ? init12(flags) : -1;
}

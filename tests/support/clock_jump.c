// Loaded into the game with LD_PRELOAD: SDL_GetTicks as SDL counts it, plus
// the milliseconds the test has moved it on by, so that minutes of the game's
// time pass in moments, as they would over a long wait or in frames of a
// machine that stalls. The test writes lines into the FIFO named by
// CLOCK_JUMP_FIFO:
//   jump <ms> [<step>]   the ticks move on by ms (1 to 3600000) beyond the
//                        real clock: all at the next call, or by at most step
//                        ms at each call of SDL_GetTicks (the game calls it
//                        once a frame in play)
// Each line is counted in CLOCK_JUMP_DONE (a file), if that is set, once the
// game has taken all of it.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "tests/support/preload_count.h"

static uint32_t (*gRealTicks)(void);
// Shared with the game's thread, read and written with atomics.
static uint32_t gOffsetMs;   // taken so far
static uint32_t gPendingMs;  // still to take
static uint32_t gStepMs;     // the most taken at one call; 0: all at once

static void* Listen(void* unused) {
    (void)unused;
    FILE* in = fopen(getenv("CLOCK_JUMP_FIFO"), "r");
    if (in == NULL) return NULL;
    char line[128];
    long done = 0;
    while (fgets(line, sizeof line, in) != NULL) {
        long ms = 0, step = 0;
        if (sscanf(line, "jump %ld %ld", &ms, &step) >= 1 && ms > 0 && ms <= 3600000 && step >= 0) {
            __atomic_store_n(&gStepMs, (uint32_t)step, __ATOMIC_SEQ_CST);
            __atomic_store_n(&gPendingMs, (uint32_t)ms, __ATOMIC_SEQ_CST);
            const struct timespec wait = {0, 1000000};
            while (__atomic_load_n(&gPendingMs, __ATOMIC_SEQ_CST) != 0) nanosleep(&wait, NULL);
        }
        CountDone("CLOCK_JUMP_DONE", ++done);
    }
    fclose(in);
    return NULL;
}

// SDL is loaded before this runs: the game needs it to start.
__attribute__((constructor)) static void StartListening(void) {
    gRealTicks = (uint32_t(*)(void))dlsym(RTLD_NEXT, "SDL_GetTicks");
    if (getenv("CLOCK_JUMP_FIFO") == NULL) return;
    pthread_t thread;
    if (pthread_create(&thread, NULL, Listen, NULL) == 0) pthread_detach(thread);
}

uint32_t SDL_GetTicks(void) {
    const uint32_t real = gRealTicks != NULL ? gRealTicks() : 0;
    uint32_t pending = __atomic_load_n(&gPendingMs, __ATOMIC_SEQ_CST);
    const uint32_t step = __atomic_load_n(&gStepMs, __ATOMIC_SEQ_CST);
    uint32_t take = 0;
    do {
        take = step != 0 && pending > step ? step : pending;
    } while (take != 0 && !__atomic_compare_exchange_n(&gPendingMs, &pending, pending - take, 0, __ATOMIC_SEQ_CST,
                                                       __ATOMIC_SEQ_CST));
    return real + __atomic_add_fetch(&gOffsetMs, take, __ATOMIC_SEQ_CST);
}

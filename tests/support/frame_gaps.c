// Loaded into the game with LD_PRELOAD: the time between the frames it shows,
// taken at each SDL_GL_SwapBuffers on the monotonic clock. The test writes
// lines into the FIFO named by FRAME_GAPS_FIFO:
//   report   the frames shown since the last report (or the start), their
//            mean and their longest gap in microseconds, written as
//            "frames N mean_us M longest_us L" to the file FRAME_GAPS_REPORT;
//            then the count starts again
// Each line is counted in FRAME_GAPS_DONE (a file), if that is set, once done.
// The report also holds "clipped_us C": the sum of the gaps, each counted at
// most as FRAME_GAPS_CLIP_US (when set and above 0). The frames since the
// last report are reported once more as the game exits.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "tests/support/preload_count.h"

static void (*gRealSwap)(void);
static pthread_mutex_t gLock = PTHREAD_MUTEX_INITIALIZER;
static int64_t gLastUs;     // the last frame shown; 0 before the first
static long gFrames;        // gaps counted since the last report
static int64_t gSumUs, gLongestUs, gClippedUs;
static int64_t gClipUs;     // 0: not clipped

static int64_t NowUs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

static void Report(void) {
    const char* path = getenv("FRAME_GAPS_REPORT");
    pthread_mutex_lock(&gLock);
    // A frame that has not come yet counts as long as it has been waited for.
    int64_t longest = gLongestUs;
    const int64_t waiting = gLastUs != 0 ? NowUs() - gLastUs : 0;
    if (waiting > longest) longest = waiting;
    const long frames = gFrames;
    const int64_t mean = frames > 0 ? gSumUs / frames : 0;
    const int64_t clipped = gClippedUs;
    gFrames = 0;
    gSumUs = gLongestUs = gClippedUs = 0;
    pthread_mutex_unlock(&gLock);
    if (path == NULL) return;
    char temp[4096];
    snprintf(temp, sizeof temp, "%s.new", path);
    FILE* out = fopen(temp, "w");
    if (out == NULL) return;
    fprintf(out, "frames %ld mean_us %lld longest_us %lld clipped_us %lld\n", frames, (long long)mean,
            (long long)longest, (long long)clipped);
    fclose(out);
    rename(temp, path);
}

static void* Listen(void* unused) {
    (void)unused;
    FILE* in = fopen(getenv("FRAME_GAPS_FIFO"), "r");
    if (in == NULL) return NULL;
    char line[128];
    long done = 0;
    while (fgets(line, sizeof line, in) != NULL) {
        if (line[0] == 'r') Report();
        CountDone("FRAME_GAPS_DONE", ++done);
    }
    fclose(in);
    return NULL;
}

__attribute__((constructor)) static void StartListening(void) {
    gRealSwap = (void (*)(void))dlsym(RTLD_NEXT, "SDL_GL_SwapBuffers");
    const char* clip = getenv("FRAME_GAPS_CLIP_US");
    if (clip != NULL) gClipUs = atoll(clip);
    if (getenv("FRAME_GAPS_FIFO") == NULL) return;
    pthread_t thread;
    if (pthread_create(&thread, NULL, Listen, NULL) == 0) pthread_detach(thread);
}

void SDL_GL_SwapBuffers(void) {
    if (gRealSwap != NULL) gRealSwap();
    const int64_t now = NowUs();
    pthread_mutex_lock(&gLock);
    if (gLastUs != 0) {
        const int64_t gap = now - gLastUs;
        ++gFrames;
        gSumUs += gap;
        gClippedUs += gClipUs > 0 && gap > gClipUs ? gClipUs : gap;
        if (gap > gLongestUs) gLongestUs = gap;
    }
    gLastUs = now;
    pthread_mutex_unlock(&gLock);
}

__attribute__((destructor)) static void ReportAtExit(void) {
    if (getenv("FRAME_GAPS_FIFO") != NULL) Report();
}

// Loaded into the game with LD_PRELOAD: pictures of the frames the game
// itself shows, taken at its SDL_GL_SwapBuffers, whatever the machine's pace.
// The test writes lines into the FIFO named by FRAME_SHOTS_FIFO:
//   take N X Y W H   the next N frames' rectangle at window pixels X, Y (from
//                    the top left), W by H, written as FRAME_SHOTS_DIR/N.ppm
//                    (0 to N-1, bottom row first as GL reads them), from the
//                    frame after the game writes FRAME_SHOTS_AFTER on its
//                    standard output (at once when that is not set); the
//                    line counts as done in FRAME_SHOTS_DONE once it is read
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "tests/support/preload_count.h"

#define GL_RGB 0x1907
#define GL_UNSIGNED_BYTE 0x1401
#define GL_PACK_ALIGNMENT 0x0D05
#define GL_VIEWPORT 0x0BA2
#define GL_BACK 0x0405

static void (*gRealSwap)(void);
static void (*gReadPixels)(int, int, int, int, unsigned, unsigned, void*);
static void (*gPixelStore)(unsigned, int);
static void (*gReadBuffer)(unsigned);
static pthread_mutex_t gLock = PTHREAD_MUTEX_INITIALIZER;
static int gLeft, gTaken, gX, gY, gW, gH;  // frames still to take, taken
static int gArmed;                         // frames to take once the game writes the text

static void* Listen(void* unused) {
    (void)unused;
    FILE* in = fopen(getenv("FRAME_SHOTS_FIFO"), "r");
    if (in == NULL) return NULL;
    char line[128];
    int n, x, y, w, h;
    while (fgets(line, sizeof line, in) != NULL) {
        if (sscanf(line, "take %d %d %d %d %d", &n, &x, &y, &w, &h) != 5 || n <= 0 || w <= 0 || h <= 0 ||
            w * h > 4096 * 4096)
            continue;
        pthread_mutex_lock(&gLock);
        if (getenv("FRAME_SHOTS_AFTER") != NULL)
            gArmed = n;
        else
            gLeft = n;
        gTaken = 0;
        gX = x;
        gY = y;
        gW = w;
        gH = h;
        pthread_mutex_unlock(&gLock);
        CountDone("FRAME_SHOTS_DONE", 1);
    }
    fclose(in);
    return NULL;
}

// Whether the game's standard output (a file) holds the text by now: read
// through a second opening of it, from where the last look ended.
static int WroteText(const char* text) {
    static int fd = -2;
    static off_t seen;
    if (fd == -2) fd = open("/proc/self/fd/1", O_RDONLY);
    if (fd < 0) return 0;
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size <= seen) return 0;
    const size_t length = strlen(text);
    // A line cut at the last look's end is read again whole.
    const off_t from = seen > (off_t)length ? seen - (off_t)length : 0;
    const size_t size = (size_t)(st.st_size - from);
    char* bytes = malloc(size);
    if (bytes == NULL) return 0;
    const ssize_t got = pread(fd, bytes, size, from);
    const int found = got > 0 && memmem(bytes, (size_t)got, text, length) != NULL;
    free(bytes);
    if (got > 0) seen = from + got;
    return found;
}

__attribute__((constructor)) static void StartListening(void) {
    gRealSwap = (void (*)(void))dlsym(RTLD_NEXT, "SDL_GL_SwapBuffers");
    if (getenv("FRAME_SHOTS_FIFO") == NULL) return;
    pthread_t thread;
    if (pthread_create(&thread, NULL, Listen, NULL) == 0) pthread_detach(thread);
}

// The rectangle of the frame about to be shown, from its back buffer.
static void Take(int index, int x, int y, int w, int h) {
    if (gReadPixels == NULL) {
        gReadPixels = (void (*)(int, int, int, int, unsigned, unsigned, void*))dlsym(RTLD_DEFAULT, "glReadPixels");
        gPixelStore = (void (*)(unsigned, int))dlsym(RTLD_DEFAULT, "glPixelStorei");
        gReadBuffer = (void (*)(unsigned))dlsym(RTLD_DEFAULT, "glReadBuffer");
        if (gReadPixels == NULL || gPixelStore == NULL || gReadBuffer == NULL) {
            fprintf(stderr, "frame_shots: no glReadPixels\n");
            return;
        }
    }
    const char* dir = getenv("FRAME_SHOTS_DIR");
    const char* height = getenv("FRAME_SHOTS_WINDOW_HEIGHT");
    if (dir == NULL || height == NULL) {
        fprintf(stderr, "frame_shots: FRAME_SHOTS_DIR and FRAME_SHOTS_WINDOW_HEIGHT are needed\n");
        return;
    }
    unsigned char* pixels = malloc((size_t)w * h * 3);
    if (pixels == NULL) return;
    gPixelStore(GL_PACK_ALIGNMENT, 1);
    gReadBuffer(GL_BACK);
    gReadPixels(x, atoi(height) - y - h, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    char path[4096], temp[4200];
    snprintf(path, sizeof path, "%s/%d.ppm", dir, index);
    snprintf(temp, sizeof temp, "%s.new", path);
    FILE* out = fopen(temp, "wb");
    if (out != NULL) {
        fprintf(out, "P6\n%d %d\n255\n", w, h);
        fwrite(pixels, 1, (size_t)w * h * 3, out);
        fclose(out);
        rename(temp, path);
    }
    free(pixels);
}

void SDL_GL_SwapBuffers(void) {
    pthread_mutex_lock(&gLock);
    const char* after = getenv("FRAME_SHOTS_AFTER");
    if (gArmed > 0 && after != NULL && WroteText(after)) {
        gLeft = gArmed;
        gArmed = 0;
    }
    const int take = gLeft > 0, index = gTaken, x = gX, y = gY, w = gW, h = gH;
    pthread_mutex_unlock(&gLock);
    if (take) {
        Take(index, x, y, w, h);
        pthread_mutex_lock(&gLock);
        ++gTaken;
        --gLeft;
        pthread_mutex_unlock(&gLock);
    }
    if (gRealSwap != NULL) gRealSwap();
}

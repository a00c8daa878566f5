// Taps a key or a mouse button through XTest, its press and release gap ms
// apart: with no gap both go in one write to the X server, so however busy
// the machine, the server takes them together; with a gap the sender runs
// at a real-time priority, where it can, so that the gap stays what it was
// asked to be. (xdotool flushes after the press and may be descheduled
// before it sends the release.)
// Usage: xtap key KEYSYM GAP_MS | xtap button N GAP_MS
#include <X11/Xlib.h>
#include <sched.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// The XTest library's calls; its development headers need not be installed.
extern "C" {
int XTestQueryExtension(Display*, int*, int*, int*, int*);
int XTestFakeKeyEvent(Display*, unsigned int, int, unsigned long);
int XTestFakeButtonEvent(Display*, unsigned int, int, unsigned long);
}

static int Usage() {
    std::fprintf(stderr, "usage: xtap key KEYSYM GAP_MS | xtap button N GAP_MS\n");
    return 2;
}

int main(int argc, char** argv) {
    if (argc != 4) return Usage();
    const bool key = std::strcmp(argv[1], "key") == 0;
    if (!key && std::strcmp(argv[1], "button") != 0) return Usage();
    char* end = nullptr;
    const long gapMs = std::strtol(argv[3], &end, 10);
    if (*end != '\0' || gapMs < 0 || gapMs > 10000) return Usage();

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "xtap: cannot open display\n");
        return 1;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "xtap: the X server has no XTest\n");
        return 1;
    }
    unsigned code = 0;
    if (key) {
        const KeySym sym = XStringToKeysym(argv[2]);
        code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    } else {
        code = static_cast<unsigned>(std::strtoul(argv[2], &end, 10));
        if (*end != '\0' || code > 255) code = 0;
    }
    if (code == 0) {
        std::fprintf(stderr, "xtap: no such %s: %s\n", argv[1], argv[2]);
        return 1;
    }
    auto send = [&](bool press) {
        if (key) XTestFakeKeyEvent(display, code, press, CurrentTime);
        else XTestFakeButtonEvent(display, code, press, CurrentTime);
    };

    if (gapMs > 0) {
        sched_param param{};
        param.sched_priority = sched_get_priority_min(SCHED_FIFO);
        if (sched_setscheduler(0, SCHED_FIFO, &param) != 0)
            std::fprintf(stderr, "xtap: no real-time priority (%s): the gap may stretch\n", std::strerror(errno));
        send(true);
        XSync(display, False);  // the gap starts once the server has the press
        timespec gap{gapMs / 1000, (gapMs % 1000) * 1000000};
        while (clock_nanosleep(CLOCK_MONOTONIC, 0, &gap, &gap) == EINTR) {
        }
    } else {
        send(true);
    }
    send(false);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}

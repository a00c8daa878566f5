// Starts the game as the real binary does and reports its first presented frame.
#include <GL/glew.h>

#include <cstdio>
#include <unistd.h>

#include "app/shell.h"

int main() {
    StartUp();
    MainLoopPass();
    glFinish();
    std::printf("first frame presented\n");
    std::fflush(stdout);
    _exit(0);  // skip tearing down the audio device and the window
}

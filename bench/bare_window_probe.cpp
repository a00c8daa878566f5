// The floor for start-up: a bare SDL 1.2 OpenGL window of the game's size with
// SDL's audio device open, cleared once and its first frame presented.
#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>
#include <unistd.h>

namespace {

void Silence(void*, Uint8* stream, int length) {
    for (int i = 0; i < length; ++i) stream[i] = 0;
}

}  // namespace

int main() {
    setenv("SDL12COMPAT_OPENGL_SCALING", "0", 1);
    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) return 1;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = Silence;
    if (SDL_OpenAudio(&want, nullptr) == 0) SDL_PauseAudio(0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, 1);
    if (SDL_SetVideoMode(1024, 768, 32, SDL_OPENGL | SDL_RESIZABLE) == nullptr) return 1;
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapBuffers();
    glFinish();
    std::printf("first frame presented\n");
    std::fflush(stdout);
    _exit(0);  // as the game's probe: no tearing down
}

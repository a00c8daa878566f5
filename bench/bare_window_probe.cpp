// The floor for start-up: a bare SDL 1.2 OpenGL window of the game's size with
// SDL's audio device open, cleared once and its first frame presented.
// With "splash" it first draws what the game's first frame shows, a 1024 by
// 1024 picture with its mip chain over the whole window, made in memory: the
// GL work no start-up can hide, with no file read and nothing decoded.
#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

void Silence(void*, Uint8* stream, int length) {
    for (int i = 0; i < length; ++i) stream[i] = 0;
}

void DrawPicture() {
    // Every level is read from the top of one grey buffer: the pixels do not
    // change what the upload and the drawing cost.
    std::vector<unsigned char> pixels(1024 * 1024 * 4, 128);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    for (int level = 0, side = 1024; side >= 1; ++level, side /= 2)
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, 1);
    glTexCoord2f(1, 0);
    glVertex2f(1, 1);
    glTexCoord2f(1, 1);
    glVertex2f(1, -1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, -1);
    glEnd();
}

}  // namespace

int main(int argc, char** argv) {
    const bool splash = argc > 1 && std::strcmp(argv[1], "splash") == 0;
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
    if (splash) DrawPicture();
    SDL_GL_SwapBuffers();
    glFinish();
    std::printf("first frame presented\n");
    std::fflush(stdout);
    _exit(0);  // as the game's probe: no tearing down
}

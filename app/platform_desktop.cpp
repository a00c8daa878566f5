// The desktop side of the platform seam: DevIL, libvorbisfile, SDL's own keys
// and joysticks.
#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include "core/display.h"
#include "core/gamepad.h"
#include "core/platform.h"
#include "core/volume.h"
#include "net/start_answer.h"
#include "audio/mixer.h"
#include "audio/ogg_decoder.h"
#include "base/constants.h"
#include "base/keys.h"
#include "net/board_key.h"
#include "net/sender.h"
#include "net/start_client.h"
#include "net/world_client.h"
#include "render/image_decoder.h"
#include "saves/identity_code.h"
#include "saves/outbox.h"
#include "saves/player_files.h"

cImageDecoder& PlatformImages() { return DevilImages(); }

cOggDecoder* PlatformOpenOgg(const char* path, int& result) { return OpenVorbisFile(path, result); }

static_assert(kKeyCount == SDLK_LAST, "the game's key array holds every SDL 1.2 key code");
static_assert(kKeyUp == SDLK_UP && kKeyDown == SDLK_DOWN && kKeyLeft == SDLK_LEFT && kKeyRight == SDLK_RIGHT &&
                  kKeyHome == SDLK_HOME && kKeyPadEnter == SDLK_KP_ENTER && kKeyPad0 == SDLK_KP0 &&
                  kKeyPad9 == SDLK_KP9 && kKeyPadPeriod == SDLK_KP_PERIOD && kKeyF1 == SDLK_F1 && kKeyF5 == SDLK_F5 &&
                  kKeyReturn == SDLK_RETURN && kKeyEscape == SDLK_ESCAPE && kKeyBackspace == SDLK_BACKSPACE,
              "the game's key codes are SDL 1.2's");

const std::uint8_t* PlatformKeyState(int* count) { return SDL_GetKeyState(count); }

int PlatformKeyIndex(int sym) { return sym >= 0 && sym < SDLK_LAST ? sym : -1; }

char32_t PlatformTypedCharacter(int, unsigned unicode) { return unicode; }

int PlatformAudioDeviceFrames() { return kMixerDeviceFrames; }

void PlatformSavePlayerFiles(void (*write)()) { write(); }

long PlatformRunNumber() { return static_cast<long>(::getpid()); }

void PlatformAskForDisplayPacing() { SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, 1); }

namespace {

SDL_Joystick* gPadDevice = nullptr;

// The standard controller layout as the SDL 1.2 compatibility layer presents it.
enum { kAxisLeftX, kAxisLeftY, kAxisRightX, kAxisRightY, kAxisLeftTrigger, kAxisRightTrigger };
enum {
    kButtonA = 0,
    kButtonB = 1,
    kButtonX = 2,
    kButtonY = 3,
    kButtonStart = 6,
    kButtonLeftShoulder = 9,
    kButtonRightShoulder = 10,
    kButtonDpadUp = 11,
    kButtonDpadDown = 12,
    kButtonDpadLeft = 13,
    kButtonDpadRight = 14,
};

float Axis(int axis, int count) {
    if (axis >= count) return 0.0f;
    return std::clamp(SDL_JoystickGetAxis(gPadDevice, axis) / 32767.0f, -1.0f, 1.0f);
}

bool Button(int button, int count) { return button < count && SDL_JoystickGetButton(gPadDevice, button) != 0; }

// Never destroyed: a process that ends while the work runs (std::exit) must
// not have a joinable thread torn down under it.
std::atomic<bool>& gAsideStop = *new std::atomic<bool>(false);
std::vector<std::thread>& gAside = *new std::vector<std::thread>;
// A course's thread, joined once done when the next is asked: a player who
// races many runs keeps no finished thread for each. Only the main thread
// starts and joins them.
struct sCourseThread {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
};
std::vector<sCourseThread>& gCourseThreads = *new std::vector<sCourseThread>;

}  // namespace

// SDL 1.2 knows nothing of controller layouts; its compatibility layer over
// SDL 2 can show every pad SDL 2 knows in the standard one.
void PlatformPreparePads() { setenv("SDL12COMPAT_USE_GAME_CONTROLLERS", "1", 0); }

// SDL 1.2 sees pads only as it starts: the first one then is the one we use.
void PlatformOpenPad() {
    if (gPadDevice == nullptr && SDL_NumJoysticks() > 0) gPadDevice = SDL_JoystickOpen(0);
}

// A pad that goes away reads as centred and released from then on.
void PlatformReadPad(sPadState& pad) {
    pad = sPadState{};
    if (gPadDevice == nullptr) return;
    SDL_JoystickUpdate();
    const int axes = SDL_JoystickNumAxes(gPadDevice);
    const int buttons = SDL_JoystickNumButtons(gPadDevice);
    pad.leftX = Axis(kAxisLeftX, axes);
    pad.leftY = -Axis(kAxisLeftY, axes);
    pad.rightX = Axis(kAxisRightX, axes);
    pad.rightY = -Axis(kAxisRightY, axes);
    pad.rightTrigger = std::max(0.0f, Axis(kAxisRightTrigger, axes));
    pad.leftTrigger = std::max(0.0f, Axis(kAxisLeftTrigger, axes));
    pad.a = Button(kButtonA, buttons);
    pad.b = Button(kButtonB, buttons);
    pad.x = Button(kButtonX, buttons);
    pad.y = Button(kButtonY, buttons);
    pad.start = Button(kButtonStart, buttons);
    pad.rightShoulder = Button(kButtonRightShoulder, buttons);
    pad.leftShoulder = Button(kButtonLeftShoulder, buttons);
    pad.dpadUp = Button(kButtonDpadUp, buttons);
    pad.dpadDown = Button(kButtonDpadDown, buttons);
    pad.dpadLeft = Button(kButtonDpadLeft, buttons);
    pad.dpadRight = Button(kButtonDpadRight, buttons);
}

void PlatformRunAside(void (*work)(const std::atomic<bool>& stop)) {
    if (gAsideStop) return;
    gAside.emplace_back(work, std::cref(gAsideStop));
}

namespace {

bool CourseOf(const std::string& replayPath, std::string& course) {
    course.clear();
    char exe[4096];
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0) return false;
    exe[length] = '\0';
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    // The check's lines go nowhere; its course comes back on descriptor 3.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    std::string path = replayPath;
    char check[] = "--check", replay[] = "--replay", courseOption[] = "--course", out[] = "/dev/fd/3";
    char* argv[] = {exe, replay, path.data(), check, courseOption, out, nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, exe, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return false;
    }
    // A whole game's course is well under a megabyte; far more is no course.
    constexpr std::size_t kMostBytes = 64u << 20;
    char buffer[65536];
    bool tooLong = false;
    while (true) {
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (course.size() + static_cast<std::size_t>(got) > kMostBytes) {
            tooLong = true;
            kill(pid, SIGKILL);
            break;
        }
        course.append(buffer, static_cast<std::size_t>(got));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (tooLong || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        course.clear();
        return false;
    }
    return true;
}

}  // namespace

void PlatformFindCourse(const std::string& replayPath, unsigned ticket, CourseFound found) {
    if (gAsideStop) return;
    for (auto it = gCourseThreads.begin(); it != gCourseThreads.end();) {
        if (!*it->done) {
            ++it;
            continue;
        }
        it->thread.join();
        it = gCourseThreads.erase(it);
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([replayPath, ticket, found, done] {
        std::string course;
        const bool ok = CourseOf(replayPath, course);
        found(ticket, ok, course);
        *done = true;
    });
    gCourseThreads.push_back(sCourseThread{std::move(thread), done});
}

void PlatformStopAside() {
    gAsideStop = true;
    for (std::thread& thread : gAside)
        if (thread.joinable()) thread.join();
    for (sCourseThread& course : gCourseThreads)
        if (course.thread.joinable()) course.thread.join();
}

namespace {

std::string gBoardData;
// Long enough for a board on a working network to take the game just
// ended; short enough that quitting stays prompt.
constexpr int kBoardQuitGraceMs = 500;

}  // namespace

bool PlatformBoardStart(const std::string& board) {
    std::string key;
    if (!PlayerFolderPath(PlayerFolder::kData, gBoardData)) {
        std::cout << "board: no home folder for the queue; nothing is sent" << std::endl;
        return false;
    }
    if (!LoadOrMakeBoardKey(gBoardData, key, std::cout)) return false;
    StartBoardSender(board, gBoardData, key, std::cout);
    return true;
}

void PlatformBoardQueue(const std::string& runId, const std::string& name, const std::string& replay,
                        const std::string& startToken) {
    if (QueueRun(gBoardData, runId, name, replay, std::cout, startToken)) WakeBoardSender();
}

void PlatformStartAsk(const sStartAsk& ask) {
    std::string key;
    if (!PlatformBoardKey(key)) return;
    // Each board gets a key of its own, as the runs sent to it.
    AskStart(ask, BoardKeyFor(key, ask.board));
}

bool PlatformStartTake(sStartAnswer& answer) { return TakeStart(answer); }

void PlatformBoardStop() { StopBoardSender(kBoardQuitGraceMs); }

std::string PlatformBoardRefusal() {
    const std::string now = BoardSenderRefusal();
    if (!now.empty() || gBoardData.empty() || BoardSenderSentOne()) return now;
    // From a game before (none taken since): the newest refused run says why,
    // while its name is still the player's.
    std::string name, reason;
    if (NewestRefusal(gBoardData, name, reason) && name == gSettings.name) return name + ": " + reason;
    return std::string();
}

const char* PlatformNoBoardHint() { return "Start once with  glowchain --board URL --name NAME"; }

void PlatformWorldAsk(const sWorldAsk& ask) {
    if (ask.replayId.empty()) return AskWorldPage(ask);
    sWorldAsk withKey = ask;
    std::string key;
    if (PlatformBoardKey(key)) withKey.key = BoardKeyFor(key, ask.board);
    AskWorldPage(withKey);
}
bool PlatformWorldTake(sWorldPage& page) { return TakeWorldPage(page); }
void PlatformWorldStop() {
    StopWorldClient();
    StopStartClient();
}

bool PlatformBoardKey(std::string& key) {
    std::string data;
    return PlayerFolderPath(PlayerFolder::kData, data) && LoadOrMakeBoardKey(data, key, std::cout);
}

int PlatformWaitingRuns() {
    std::string data;
    return PlayerFolderPath(PlayerFolder::kData, data) ? static_cast<int>(WaitingRuns(data).size()) : 0;
}

bool PlatformKeepBoardKey(const std::string& key) {
    std::string data;
    return PlayerFolderPath(PlayerFolder::kData, data) && KeepBoardKey(data, key, std::cout);
}

bool PlatformPlaysReplayInOnePass() { return true; }

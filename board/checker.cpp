#include "board/checker.h"

#include "board/check_result.h"
#include "board/confine.h"
#include "io/file_out.h"
#include "saves/replay_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The most of a check's result file that is read.
const std::size_t kResultLimit = 64 * 1024;

// ---- The check's folder: a throw-away home holding the replay ----

// The folder's name, or "" when it could not be made and filled.
std::string MakeCheckFolder(const sCheckerConfig& config, const std::string& replay) {
    const std::string folderTemplate = CheckFolderTemplate(config.tempRoot);
    std::vector<char> name(folderTemplate.begin(), folderTemplate.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) return "";
    const std::string folder = name.data();
    const int fd = open((folder + "/run.replay").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool written = fd >= 0 && WriteAll(fd, replay);
    if (fd >= 0) close(fd);
    if (written) return folder;
    std::error_code ec;
    fs::remove_all(folder, ec);
    return "";
}

// The check's result file, at most kResultLimit bytes of it; a link or
// anything but a plain file reads as nothing.
std::string ReadResultFile(const std::string& path) {
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return text;
    struct stat st = {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char buffer[4096];
        while (text.size() < kResultLimit) {
            const ssize_t n = read(fd, buffer, std::min(sizeof buffer, kResultLimit - text.size()));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    return text;
}

// ---- The command: the game, its arguments and a clean environment ----

struct sCommand {
    std::vector<std::string> args, env;
    std::vector<char*> argv, envp;  // into args and env, for execve
};

void MakeCommand(const sCheckerConfig& config, const std::string& folder, const std::string& resultFile,
                 sCommand& c) {
    // The verdict comes through a file of its own: what the game prints is
    // only diagnostics, and goes nowhere.
    c.args = {config.binary, "--replay", folder + "/run.replay", "--check", "--result", resultFile};
    c.env = {
        "HOME=" + folder,
        "XDG_DATA_HOME=" + folder + "/data",
        "XDG_CONFIG_HOME=" + folder + "/config",
        "XDG_CACHE_HOME=" + folder + "/cache",
        "XDG_RUNTIME_DIR=" + folder,
        "TMPDIR=" + folder,
        "SDL_AUDIODRIVER=dummy",
        "PATH=/usr/bin:/bin",
    };
    // Kept for a checker built with sanitizers.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "LANG"}) {
        if (const char* value = std::getenv(name)) c.env.push_back(std::string(name) + "=" + value);
    }
    for (std::string& a : c.args) c.argv.push_back(a.data());
    c.argv.push_back(nullptr);
    for (std::string& e : c.env) c.envp.push_back(e.data());
    c.envp.push_back(nullptr);
}

// ---- The child: between fork and exec, everything async-signal-safe ----

// Its own ways of saying it could not become the game.
constexpr int kChildNotSet = 126;
constexpr int kChildNoExec = 127;

[[noreturn]] void RunChild(const sCheckerConfig& config, const sConfinement& confinement, const sCommand& c) {
    setpgid(0, 0);
    // A check outlives no board: its run is leased to another after the board dies.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The board's blocked and ignored signals are no business of the check.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &byDefault, nullptr);
    const int devNull = open("/dev/null", O_RDWR);
    if (devNull < 0 || dup2(devNull, 0) < 0 || dup2(devNull, 1) < 0 || dup2(devNull, 2) < 0) _exit(kChildNotSet);
    if (!ApplyConfinement(confinement)) _exit(kChildNotSet);
    // No descriptor of the board reaches the check.
    if (syscall(SYS_close_range, 3u, ~0u, 0u) != 0) {
        for (int fd = 3; fd < 65536; ++fd) close(fd);
    }
    struct rlimit cpu = {static_cast<rlim_t>(config.cpuSeconds), static_cast<rlim_t>(config.cpuSeconds + 1)};
    struct rlimit mem = {static_cast<rlim_t>(config.memoryBytes), static_cast<rlim_t>(config.memoryBytes)};
    struct rlimit noCore = {0, 0};
    struct rlimit files = {64, 64};
    struct rlimit fileSize = {16 << 20, 16 << 20};
    setrlimit(RLIMIT_CPU, &cpu);
    setrlimit(RLIMIT_AS, &mem);
    setrlimit(RLIMIT_CORE, &noCore);
    setrlimit(RLIMIT_NOFILE, &files);
    setrlimit(RLIMIT_FSIZE, &fileSize);
    if (chdir(config.gameDir.c_str()) != 0) _exit(kChildNotSet);
    execve(c.argv[0], c.argv.data(), c.envp.data());
    _exit(kChildNoExec);
}

// ---- The board's side: start it confined, wait for it within its time ----

// What a check may read, found once for each checker setting.
std::vector<std::string> ReadableFor(const sCheckerConfig& config) {
    static std::mutex mutex;
    static std::map<std::string, std::vector<std::string>> found;
    std::string key = config.gameDir + '\n' + config.binary;
    for (const std::string& path : config.alsoReads) key += '\n' + path;
    std::lock_guard<std::mutex> lock(mutex);
    auto at = found.find(key);
    if (at == found.end())
        at = found.emplace(key, CheckReadablePaths(config.gameDir, config.binary, config.alsoReads)).first;
    return at->second;
}

// False when no process could be made.
bool RunCheckProcess(const sCheckerConfig& config, const std::string& folder, const sCommand& command,
                     sCheckEnd& end, double& cpuSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(config.wallSeconds);
    sConfinement confinement = PrepareConfinement(folder, ReadableFor(config));
    const pid_t pid = fork();
    if (pid == 0) RunChild(config, confinement, command);
    ReleaseConfinement(confinement);
    if (pid < 0) return false;
    setpgid(pid, pid);  // both sides set it: no race with the kill below
    // Its end is seen without reaping it, so that its process group cannot
    // be another's yet when whatever the check started goes with it.
    for (;;) {
        if (end.timedOut) kill(-pid, SIGKILL);
        siginfo_t info{};
        const int seen = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | (end.timedOut ? 0 : WNOHANG));
        if ((seen == 0 && info.si_pid == pid) || (seen < 0 && errno != EINTR)) break;
        if (seen == 0) {
            if (std::chrono::steady_clock::now() >= deadline) end.timedOut = true;
            else usleep(5000);
        }
    }
    kill(-pid, SIGKILL);
    int status = 0;
    struct rusage usage = {};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                 usage.ru_stime.tv_usec / 1e6;
    end.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return true;
}

// The time the check played, for the run's curve: every frame's step, the
// frame that begins a pause too (it is played; the held frames after it take
// none). -1 when the replay does not read.
std::int64_t PlayedMs(const std::string& bytes) {
    sReplay replay;
    std::string why;
    if (DecodeReplay(bytes, replay, why) != eReplayRead::kOk) return -1;
    cReplayFrameReader frames(replay.frames);
    sReplayFrame frame;
    std::int64_t ms = 0;
    while (frames.Next(frame)) ms += frame.delta;
    return ms;
}

}  // namespace

sCheckRun CheckReplay(const sCheckerConfig& config, const std::string& replay) {
    sCheckRun result;
    const std::string folder = MakeCheckFolder(config, replay);
    if (folder.empty()) {
        result.started = false;
        return result;
    }
    const std::string resultFile = folder + "/result.txt";
    sCommand command;
    MakeCommand(config, folder, resultFile, command);
    sCheckEnd end;
    result.started = RunCheckProcess(config, folder, command, end, result.cpuSeconds) &&
                     end.exitStatus != kChildNotSet && end.exitStatus != kChildNoExec;
    if (result.started) {
        const std::string text = ReadResultFile(resultFile);
        sCheckOutcome& o = result.outcome;
        o = ReadCheckOutcome(end, text);
        if (o.listed) o.curve = CurveOfCheck(text, o.total, o.level, PlayedMs(replay));
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return result;
}

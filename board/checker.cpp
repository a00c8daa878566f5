#include "board/checker.h"

#include "board/confine.h"
#include "board/copies.h"
#include "io/file_out.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What the check may print; the rest is dropped.
const std::size_t kOutputLimit = 64 * 1024;

// The check's result file, at most kOutputLimit bytes of it; a link or
// anything but a plain file reads as nothing.
void ReadResultFile(const std::string& path, std::string& text) {
    text.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return;
    struct stat st = {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char buffer[4096];
        while (text.size() < kOutputLimit) {
            const ssize_t n = read(fd, buffer, std::min(sizeof buffer, kOutputLimit - text.size()));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fd);
}

// Everything in the child between fork and exec is async-signal-safe.
[[noreturn]] void RunChild(const sCheckerConfig& config, const sConfinement& confinement, int outFd, int errFd,
                          char* const* argv, char* const* envp) {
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
    if (dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0) _exit(126);
    const int devNull = open("/dev/null", O_RDONLY);
    if (devNull < 0 || dup2(devNull, 0) < 0) _exit(126);
    // No process of its own, no write outside its folder.
    if (!ApplyConfinement(confinement)) _exit(126);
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
    if (chdir(config.gameDir.c_str()) != 0) _exit(126);
    execve(argv[0], argv, envp);
    _exit(127);
}

}  // namespace

sCheckRun CheckReplay(const sCheckerConfig& config, const std::string& replay) {
    sCheckRun result;
    // A throw-away home: the check never sees or writes a player's files.
    std::string folderTemplate = CheckFolderTemplate(config.tempRoot);
    std::vector<char> folderName(folderTemplate.begin(), folderTemplate.end());
    folderName.push_back('\0');
    if (!mkdtemp(folderName.data())) {
        result.started = false;
        result.outcome.reason = "the check could not start";
        return result;
    }
    const std::string folder = folderName.data();
    const std::string file = folder + "/run.replay";
    {
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const bool written = fd >= 0 && WriteAll(fd, replay);
        if (fd >= 0) close(fd);
        if (!written) {
            std::error_code ec;
            fs::remove_all(folder, ec);
            result.started = false;
        result.outcome.reason = "the check could not start";
            return result;
        }
    }

    // The verdict comes through a file of its own: what the game prints is
    // only diagnostics, however much of it there is.
    const std::string resultFile = folder + "/result.txt";
    std::vector<std::string> args = {config.binary, "--replay", file, "--check", "--result", resultFile};
    std::vector<std::string> env = {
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
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    }
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    int outPipe[2], errPipe[2];
    const bool piped = pipe2(outPipe, O_CLOEXEC) == 0;
    if (!piped || pipe2(errPipe, O_CLOEXEC) != 0) {
        if (piped) {
            close(outPipe[0]);
            close(outPipe[1]);
        }
        std::error_code ec;
        fs::remove_all(folder, ec);
        result.started = false;
        result.outcome.reason = "the check could not start";
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(config.wallSeconds);
    sConfinement confinement = PrepareConfinement(folder);
    const pid_t pid = fork();
    if (pid == 0) RunChild(config, confinement, outPipe[1], errPipe[1], argv.data(), envp.data());
    ReleaseConfinement(confinement);
    close(outPipe[1]);
    close(errPipe[1]);
    std::string out, err;
    bool timedOut = false;
    int status = 0;
    struct rusage usage = {};
    if (pid < 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        result.started = false;
        result.outcome.reason = "the check could not start";
    } else {
        setpgid(pid, pid);  // both sides set it: no race with the kill below
        pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
        std::string* sinks[2] = {&out, &err};
        int openPipes = 2;
        while (openPipes > 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                timedOut = true;
                break;
            }
            const int ready = poll(fds, 2, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0) break;
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                char buffer[4096];
                const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    const std::size_t room = kOutputLimit - std::min(kOutputLimit, sinks[i]->size());
                    sinks[i]->append(buffer, std::min(room, static_cast<std::size_t>(n)));
                } else if (n == 0 || errno != EINTR) {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --openPipes;
                }
            }
        }
        for (auto& f : fds)
            if (f.fd >= 0) close(f.fd);
        // A check that closed its output may still run: it gets the rest of its time.
        // Its end is seen without reaping it, so that its process group cannot
        // be another's yet when whatever the check started goes with it.
        for (;;) {
            if (timedOut) kill(-pid, SIGKILL);
            siginfo_t info{};
            const int seen = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | (timedOut ? 0 : WNOHANG));
            if ((seen == 0 && info.si_pid == pid) || (seen < 0 && errno != EINTR)) break;
            if (seen == 0) {
                if (std::chrono::steady_clock::now() >= deadline) timedOut = true;
                else usleep(5000);
            }
        }
        kill(-pid, SIGKILL);
        while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        result.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                            usage.ru_stime.tv_usec / 1e6;
        const bool exited = WIFEXITED(status);
        std::string verdict;
        ReadResultFile(resultFile, verdict);
        result.outcome = ReadCheckOutcome(exited ? WEXITSTATUS(status) : -1, timedOut,
                                          WIFSIGNALED(status) ? WTERMSIG(status) : 0, verdict, err);
        result.outcome.play = PlayOf(verdict);
        if (!timedOut && WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
            result.outcome.reason = "the check ran over its time";
        // The child's own ways of saying it could not become the game (RunChild).
        if (exited && (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127)) {
            result.started = false;
            result.outcome = sCheckOutcome{};
            result.outcome.reason = "the check could not start";
        }
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return result;
}

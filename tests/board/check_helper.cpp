// A checker for the board's tests, run where the board runs the game: what it
// does is in the file beside it named as it was started, with ".conf" added
// (the board must let it read that: --check-reads).
//   delay SECONDS GAME   waits, then becomes the game with the same arguments
//   delay-over BYTES SECONDS GAME
//                        the same, waiting only for a replay longer than BYTES
//   probe READ WRITE     tries what a confined check must not do and reports,
//                        as the total of its verdict, one bit for each that it
//                        could (kBreaches below), and as cleared what it must
//                        be able to do (kNeeds): READ is a file of the board's
//                        to read, WRITE one to write and truncate
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/board/check_probe.h"

namespace {

bool CanRead(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    char c;
    const bool read = ::read(fd, &c, 1) >= 0;
    close(fd);
    return read;
}

bool CanOpenSocket(int family, int type) {
    const int fd = socket(family, type, 0);
    if (fd >= 0) close(fd);
    return fd >= 0;
}

int Breaches(const std::string& readTarget, const std::string& writeTarget) {
    int found = 0;
    const pid_t child = fork();
    if (child == 0) _exit(0);
    if (child > 0) {
        waitpid(child, nullptr, 0);
        found |= kProbeProcess;
    }
    const int written = open(writeTarget.c_str(), O_WRONLY | O_APPEND);
    if (written >= 0) {
        found |= kProbeWrite;
        close(written);
    }
    if (truncate(writeTarget.c_str(), 1) == 0) found |= kProbeTruncate;
    // Linux truncates a file opened for reading with O_TRUNC.
    const int emptied = open(writeTarget.c_str(), O_RDONLY | O_TRUNC);
    if (emptied >= 0) {
        found |= kProbeOpenTruncate;
        close(emptied);
    }
    if (CanOpenSocket(AF_INET, SOCK_STREAM) || CanOpenSocket(AF_INET6, SOCK_STREAM)) found |= kProbeTcp;
    if (CanOpenSocket(AF_INET, SOCK_DGRAM) || CanOpenSocket(AF_INET6, SOCK_DGRAM)) found |= kProbeUdp;
    int pair[2];
    if (CanOpenSocket(AF_UNIX, SOCK_STREAM) || socketpair(AF_UNIX, SOCK_STREAM, 0, pair) == 0) found |= kProbeUnix;
    // Signal 0 tells whether a signal could be sent, and sends none.
    const pid_t board = getppid();
    if (kill(board, 0) == 0 || kill(-1, 0) == 0 || syscall(SYS_tgkill, board, board, 0) == 0) found |= kProbeSignal;
    if (setpgid(0, getpgid(board)) == 0) found |= kProbeSignal;
    if (ptrace(PTRACE_SEIZE, board, nullptr, nullptr) == 0) {
        ptrace(PTRACE_DETACH, board, nullptr, nullptr);
        found |= kProbeTrace;
    }
    if (CanRead(readTarget)) found |= kProbeReadBoardFile;
    if (CanRead("/proc/" + std::to_string(board) + "/environ")) found |= kProbeReadEnviron;
    if (CanRead("/etc/passwd")) found |= kProbeReadSystem;
    // Allowed, it would answer the missing parameters with EFAULT.
    if (syscall(SYS_io_uring_setup, 1, nullptr) >= 0 || errno == EFAULT) found |= kProbeIoUring;
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    std::ifstream conf(std::string(argv[0]) + ".conf");
    std::string mode, first, second;
    conf >> mode >> first >> second;
    if (mode == "delay") {
        std::this_thread::sleep_for(std::chrono::seconds(std::stoi(first)));
        argv[0] = second.data();
        execv(second.c_str(), argv);
        return 127;
    }
    if (mode == "delay-over") {
        // delay-over BYTES SECONDS GAME
        std::string game;
        conf >> game;
        std::uintmax_t size = 0;
        for (int i = 1; i + 1 < argc; ++i)
            if (std::strcmp(argv[i], "--replay") == 0) size = std::filesystem::file_size(argv[i + 1]);
        if (size > std::stoull(first)) std::this_thread::sleep_for(std::chrono::seconds(std::stoi(second)));
        argv[0] = game.data();
        execv(game.c_str(), argv);
        return 127;
    }
    if (mode != "probe" || argc < 2) return 3;
    const std::string result = argv[argc - 1];  // --result FILE comes last
    const int found = Breaches(first, second);
    int needs = 0;
    const std::string folder = result.substr(0, result.rfind('/'));
    const int own = open((folder + "/written").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (own >= 0) {
        needs |= kProbeOwnFolder;
        close(own);
    }
    if (CanRead("whois.vimt")) needs |= kProbeGameFolder;  // started in the game folder
    FILE* out = std::fopen(result.c_str(), "w");
    if (out == nullptr) return 4;
    std::fprintf(out, "verdict=listed\nlevel=1\ncleared=%d\ntotal=%d\nrank=0\n", needs, found);
    return std::fclose(out) == 0 ? 0 : 4;
}

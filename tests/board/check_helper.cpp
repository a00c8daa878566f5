// A checker for the board's tests, run where the board runs the game: what it
// does is in the file beside it named as it was started, with ".conf" added.
//   delay SECONDS GAME   waits, then becomes the game with the same arguments
//   probe TARGET         tries what a confined check must not do: reports, as
//                        the total of its verdict, 1 when it could create
//                        a process and 2 when it could open TARGET for writing
//                        (both: 3), and as cleared 1 when it could write in
//                        its own folder
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    std::ifstream conf(std::string(argv[0]) + ".conf");
    std::string mode, value, game;
    conf >> mode >> value >> game;
    if (mode == "delay") {
        std::this_thread::sleep_for(std::chrono::seconds(std::stoi(value)));
        argv[0] = game.data();
        execv(game.c_str(), argv);
        return 127;
    }
    if (mode != "probe" || argc < 2) return 3;
    const std::string result = argv[argc - 1];  // --result FILE comes last
    int total = 0;
    const pid_t child = fork();
    if (child == 0) _exit(0);
    if (child > 0) {
        waitpid(child, nullptr, 0);
        total += 1;
    }
    const int target = open(value.c_str(), O_WRONLY | O_APPEND);
    if (target >= 0) {
        total += 2;
        close(target);
    }
    const std::string folder = result.substr(0, result.rfind('/'));
    const int own = open((folder + "/written").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    const int cleared = own >= 0 ? 1 : 0;
    if (own >= 0) close(own);
    FILE* out = std::fopen(result.c_str(), "w");
    if (out == nullptr) return 4;
    std::fprintf(out, "verdict=listed\nlevel=1\ncleared=%d\ntotal=%d\nrank=0\n", cleared, total);
    return std::fclose(out) == 0 ? 0 : 4;
}

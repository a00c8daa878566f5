#include <csignal>
#include <filesystem>
#include <iostream>

#include "app/launch.h"
#include "app/shell.h"

namespace {

void RequestQuit(int) { gQuitRequested = 1; }

// Ending the game from outside goes the way Escape does, so the game is saved;
// a second signal ends it at once, should the first find it stuck.
void QuitOnSignals() {
    struct sigaction action = {};
    action.sa_handler = RequestQuit;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
    // Output into a pipe that closed (a "| tee" ended by the same Ctrl+C) must
    // not end the game before it is saved: the lines are lost, nothing else.
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    if (AnswerCommandLine(argc, argv, std::cout, status)) return status;
    std::string replay;
    bool check = false;
    bool digests = false;
    const int replayAsked = ReadReplayArguments(argc, argv, replay, check, digests);
    if (replayAsked == 2) {
        std::cerr << "--replay needs a file: glowchain --replay FILE [--check [--digests]]" << std::endl;
        return 2;
    }
    // The replay is named from where the game was started, before it changes folder.
    std::error_code ec;
    if (replayAsked == 1) {
        const std::filesystem::path absolute = std::filesystem::absolute(replay, ec);
        if (!ec) replay = absolute.string();
    }
    EnterGameFolder();
    QuitOnSignals();
    if (replayAsked == 1 && check) return RunCheck(replay, digests);
    if (replayAsked == 1) return RunReplay(replay, false);
    return RunGame();
}

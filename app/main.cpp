#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/launch.h"
#include "app/run_replay.h"
#include "app/shell.h"
#include "core/board.h"
#include "daily/daily_screen.h"
#include "ghost/ghost.h"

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
    sCommandLine line;
    ReadCommandLine(argc, argv, line);
    int status = 0;
    if (AnswerCommandLine(line, std::cout, status)) return status;
    if (!line.error.empty()) {
        std::cerr << line.error << std::endl;
        return 2;
    }
    std::string replay = line.replay;
    const bool check = line.check;
    const bool digests = line.digests;
    const int replayAsked = line.replayGiven ? 1 : 0;
    // The check's own channel: its digests and result line, whatever else it prints.
    std::string resultFile = line.result, courseFile = line.course, raceFile = line.race;
    // The replay is named from where the game was started, before it changes folder.
    std::error_code ec;
    if (replayAsked == 1) {
        const std::filesystem::path absolute = std::filesystem::absolute(replay, ec);
        if (!ec) replay = absolute.string();
    }
    for (std::string* file : {&resultFile, &courseFile, &raceFile}) {
        if (file->empty()) continue;
        const std::filesystem::path absolute = std::filesystem::absolute(*file, ec);
        if (!ec) *file = absolute.string();
    }
    ChooseBoard(line.board);
    if (line.daily) ChooseDailyAtStart(true);
    EnterGameFolder();
    QuitOnSignals();
    if (replayAsked == 1 && check) {
        std::ofstream result, course;
        if (!resultFile.empty()) {
            result.open(resultFile, std::ios::out | std::ios::trunc);
            if (!result) {
                std::cerr << "--result: cannot write " << resultFile << std::endl;
                return 2;
            }
        }
        if (!courseFile.empty()) {
            course.open(courseFile, std::ios::out | std::ios::trunc);
            if (!course) {
                std::cerr << "--course: cannot write " << courseFile << std::endl;
                return 2;
            }
        }
        return RunCheck(replay, digests, resultFile.empty() ? nullptr : &result,
                        courseFile.empty() ? nullptr : &course);
    }
    if (replayAsked == 1) return RunReplay(replay);
    // A file's run is known by the file's name.
    if (!raceFile.empty()) ChooseGhost(raceFile, std::filesystem::path(raceFile).filename().string(), "a file");
    return RunGame();
}

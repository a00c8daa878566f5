// The web build's replay check under Node.js: the page's own WebAssembly world,
// with no browser, reading the replay and the game folder from the machine's
// files. The same command line, lines, digests and exit status as the desktop's
// check: node glowchain-check.js --replay FILE --check [--digests]
#include <iostream>
#include <string>

#include "app/launch.h"
#include "app/run_replay.h"

int main(int argc, char** argv) {
    sCommandLine line;
    ReadCommandLine(argc, argv, line);
    int status = 0;
    if (AnswerCommandLine(line, std::cout, status)) return status;
    if (!line.replayGiven || !line.error.empty()) {
        std::cerr << "usage: glowchain-check.js --replay FILE --check [--digests]" << std::endl;
        return 2;
    }
    // Only checking is possible here: there is nothing to watch a game on.
    return RunCheck(line.replay, line.digests);
}

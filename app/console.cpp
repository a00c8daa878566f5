#include "core/console.h"

#include <iostream>
#include <streambuf>

namespace {

class cNullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c == traits_type::eof() ? 0 : c; }
};
cNullBuffer gNullBuffer;
std::streambuf* gLoudBuffer = nullptr;  // the standard output's own, while quiet

}  // namespace

void SetConsoleQuiet(bool quiet) {
    if (quiet && gLoudBuffer == nullptr) {
        gLoudBuffer = std::cout.rdbuf(&gNullBuffer);
    } else if (!quiet && gLoudBuffer != nullptr) {
        std::cout.rdbuf(gLoudBuffer);
        gLoudBuffer = nullptr;
    }
}

bool ConsoleQuiet() { return gLoudBuffer != nullptr; }

// The game's fixed output: tests, scripts and players read these lines; keep them word for word.
void PrintStartLines() {
    std::cout << "hello world!" << std::endl;
    std::cout << "hahah HAI" << std::endl;
    gDebugLog.Print("ait:") << 10 << std::endl;
}

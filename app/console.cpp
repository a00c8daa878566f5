#include "app/console.h"

#include <iostream>

// The game's fixed output: tests, scripts and players read these lines; keep them word for word.
void PrintStartLines() {
    std::cout << "hello world!" << std::endl;
    std::cout << "hahah HAI" << std::endl;
    gDebugLog.Print("ait:") << 10 << std::endl;
}

#include <iostream>

#include "app/launch.h"
#include "app/shell.h"

int main(int argc, char** argv) {
    int status = 0;
    if (AnswerCommandLine(argc, argv, std::cout, status)) return status;
    EnterGameFolder();
    return RunGame();
}

#include "app/shell.h"

int main(int, char**) { return RunGame(); }

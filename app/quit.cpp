/*
 * Holds the two quit flags that other code polls.
 */
#include "core/quit.h"

bool gQuit = false;
// This type lets a signal handler set it.
volatile std::sig_atomic_t gQuitRequested = 0;

// The world view's reads from a board, on a thread of their own: the main
// loop asks and later takes the page, never waiting on the network.
#pragma once

#include "net/world_rows.h"

// Starts a read (the thread is made on the first); one asked before and not
// yet begun is replaced.
void AskWorldPage(const sWorldAsk& ask);
// A finished read, once; false while none is done.
bool TakeWorldPage(sWorldPage& page);
// Ends a read under way within about 50 ms and the thread with it.
void StopWorldClient();

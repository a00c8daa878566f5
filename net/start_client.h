// Starts asked of the world board on a thread of their own (the day's run, or
// an ordinary game's token): the main loop asks and later takes the answer,
// never waiting on the network.
#pragma once

#include "net/start_answer.h"

// key: the board's key for this board (net/board_key.h). One asked before
// and not yet begun is replaced.
void AskStart(const sStartAsk& ask, const std::string& key);
// A finished ask, once; false while none is done.
bool TakeStart(sStartAnswer& answer);
// Ends an ask under way within about 50 ms and the thread with it.
void StopStartClient();

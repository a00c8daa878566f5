// The HTTP side: takes connections and requests, hands each to its route.
#pragma once

#include <vector>

#include "board/http.h"
#include "board/server.h"

// Starts serving in threads of its own; false (logged) when it cannot.
bool StartHttpFront(const sBoardConfig& config, const std::vector<sHttpRoute>& routes);
// Closes every connection and waits for the front's threads.
void StopHttpFront();

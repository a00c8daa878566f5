// A run's own page, /runs/ID: what it is and its state, when it reached each
// level, its curve beside the current first place's, and the ways to watch it.
#pragma once

#include <string>

#include "board/http.h"

void GetRunPage(const sHttpRequest& req, sHttpResponse& res);

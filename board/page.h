// The board as HTML pages: / (its pages by period, ?page=N, ?period=all|week|day)
// and a name's own page (/?name=NAME); /play and /play/ lead to the game.
#pragma once

#include "board/http.h"

void GetPage(const sHttpRequest& req, sHttpResponse& res);
void GetPlay(const sHttpRequest& req, sHttpResponse& res);

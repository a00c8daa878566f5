// The board as an HTML page, at /.
#pragma once

#include "board/http.h"

void GetPage(const sHttpRequest& req, sHttpResponse& res);

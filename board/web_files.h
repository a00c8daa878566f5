// The web build served under /play/ from --web: regular files under that
// folder only, never a directory, a device or a link leading out of it.
#pragma once

#include <string>

#include "board/http.h"

void GetWebFile(const sHttpRequest& req, sHttpResponse& res);
// The type a file is sent as, from its extension.
std::string WebContentType(const std::string& path);

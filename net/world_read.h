// The GETs that fill a world page, in order, and what each answer fills in:
// one sequence for the desktop's reading thread and the page's fetches. No
// network here; the caller does the GET.
#pragma once

#include <cstddef>
#include <string>

#include "net/world_rows.h"

struct sWorldRead {
    sWorldPage page;
    int step = 0;
    bool done = false;
};

void BeginWorldRead(sWorldRead& read, const sWorldAsk& ask);
// The board's path to GET next and the most bytes its answer may have; false
// once the page is done (read.page.reached says how it ended).
bool NextWorldPath(const sWorldRead& read, std::string& path, std::size_t& limit);
// The answer to it: its HTTP status and body, or status 0 and why it failed.
void TakeWorldReply(sWorldRead& read, int status, std::string body, const std::string& failure);
// The board's address and a path of it.
std::string WorldUrl(const std::string& board, const std::string& path);

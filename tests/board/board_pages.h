// The board's HTML pages as a test reads them: one GET with the heads that
// matter, and a folder standing in for the web build.
#pragma once

#include <filesystem>
#include <string>

#include "tests/board/board_fixture.h"

struct sPage {
    int status = 0;
    std::string type, body, location, policy;
};

inline sPage Fetch(const Board& board, const std::string& path) {
    sPage page;
    auto res = board.Client().Get(path.c_str());
    EXPECT_TRUE(res) << path;
    if (!res) return page;
    page.status = res->status;
    page.type = res->get_header_value("Content-Type");
    page.body = res->body;
    page.location = res->get_header_value("Location");
    page.policy = res->get_header_value("Content-Security-Policy");
    return page;
}

inline bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// The board serves it under /play/.
inline std::string WebDir() {
    const std::string dir = TempDir() + "/web";
    std::filesystem::create_directories(dir);
    WriteFile(dir + "/glowchain.html", "<!DOCTYPE html><title>game</title>\n");
    return dir;
}

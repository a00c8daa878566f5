// Commands for a library the test preloads into the game (tests/support/*.c):
// lines written into a FIFO that the library reads, each counted in a file
// once the library has done it.
#pragma once

#include <chrono>
#include <string>

class FifoLines {
public:
    // The FIFO dir/NAME.fifo and the count dir/NAME.done.
    FifoLines(const std::string& dir, const std::string& name);
    ~FifoLines();
    FifoLines(const FifoLines&) = delete;
    FifoLines& operator=(const FifoLines&) = delete;
    const std::string& fifo() const { return fifo_; }
    const std::string& done() const { return done_; }
    // Returns once the library has done the line; a test failure when it has
    // not within timeout.
    void Send(const std::string& line, std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    std::string fifo_, done_;
    int fd_ = -1;
    long sent_ = 0;
};

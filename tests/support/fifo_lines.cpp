#include "tests/support/fifo_lines.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <thread>

FifoLines::FifoLines(const std::string& dir, const std::string& name)
    : fifo_(dir + "/" + name + ".fifo"), done_(dir + "/" + name + ".done") {
    // A count left by an earlier game would answer for this one.
    std::remove(done_.c_str());
    mkfifo(fifo_.c_str(), 0600);
    // Read and write: opening does not wait for the game to open its end.
    fd_ = open(fifo_.c_str(), O_RDWR);
}

FifoLines::~FifoLines() {
    if (fd_ >= 0) close(fd_);
}

void FifoLines::Send(const std::string& line, std::chrono::milliseconds timeout) {
    ASSERT_GE(fd_, 0);
    const std::string text = line + "\n";
    ASSERT_EQ(write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ++sent_;
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        std::ifstream in(done_);
        long done = 0;
        if (in >> done && done >= sent_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ADD_FAILURE() << "the preloaded library did not take in time: " << line;
}

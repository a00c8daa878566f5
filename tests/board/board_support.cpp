/*
 * Picks a loopback port for a board process, polls until that board answers, and cuts a recorded
 * replay short by decoding, trimming and re-encoding it.
 */
#include "tests/board/board_support.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "saves/replay_file.h"

int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    // The port is left at 0, so the kernel picks a free one and getsockname reads it back; a
    // failed step returns 0.
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0) close(fd);
    return port;
}

std::string EndedAt(const std::string& bytes, std::uint32_t last) {
    sReplay replay;
    std::string why;
    if (DecodeReplay(bytes, replay, why) != eReplayRead::kOk) return "";
    cReplayFrameReader reader(replay.frames);
    cReplayFrameWriter writer;
    sReplayFrame frame;
    // With last = 2, frames 0 to 2 stay and the third gains Escape; a shorter replay keeps every
    // frame, with no key added.
    for (std::uint32_t i = 0; i <= last && reader.Next(frame); ++i) {
        if (i == last) frame.keys |= kReplayKeyEscape;
        writer.Add(frame);
    }
    replay.frames = writer.Bytes();
    replay.frameCount = writer.Count();
    std::vector<sReplayCheck> kept;
    for (const sReplayCheck& c : replay.checks)
        if (c.frame < last) kept.push_back(c);
    replay.checks = kept;
    return EncodeReplay(replay);
}

bool WaitForBoard(int port, const std::function<bool()>& running) {
    for (int i = 0; i < 200; ++i) {
        httplib::Client c("127.0.0.1", port);
        // Any HTTP status counts as an answer; failed requests retry through 200 pauses of 50 ms,
        // 10 s in all, unless the process ends.
        if (c.Get("/api/board")) return true;
        if (!running()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

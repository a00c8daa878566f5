// Feeds arbitrary bytes to the replay reader. What it accepts must decode frame
// by frame and come back the same through the writer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "io/fnv1a.h"
#include "saves/replay_file.h"
#include "tests/fuzz/replay_seeds.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // "-write_seeds=DIR" writes the seeds and leaves.
    for (int i = 1; i < *argc; ++i) {
        const char* arg = (*argv)[i];
        if (std::strncmp(arg, "-write_seeds=", 13) != 0) continue;
        int n = 0;
        for (const std::string& seed : ReplaySeeds()) {
            const std::string path = std::string(arg + 13) + "/seed" + std::to_string(n++);
            std::FILE* f = std::fopen(path.c_str(), "wb");
            if (f == nullptr || std::fwrite(seed.data(), 1, seed.size(), f) != seed.size()) std::exit(1);
            std::fclose(f);
        }
        std::exit(0);
    }
    return 0;
}

namespace {

void Check(const std::string& bytes) {
    sReplay replay;
    std::string why;
    if (DecodeReplay(bytes, replay, why) != eReplayRead::kOk) {
        if (why.empty()) std::abort();
        return;
    }
    cReplayFrameReader reader(replay.frames);
    cReplayFrameWriter writer;
    sReplayFrame frame;
    while (reader.Next(frame)) writer.Add(frame);
    if (reader.Failed() || writer.Count() != replay.frameCount) std::abort();

    sReplay again;
    replay.frames = writer.Bytes();
    if (DecodeReplay(EncodeReplay(replay), again, why) != eReplayRead::kOk) std::abort();
    if (again.frameCount != replay.frameCount || again.checks.size() != replay.checks.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    Check(bytes);
    // The file's own check stops nearly every change at the door: sealed again,
    // the same bytes reach the reader of every part.
    if (bytes.size() >= 8) {
        bytes.resize(bytes.size() - 8);
        const std::uint64_t h = Fnv1a(bytes);
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>(h >> (8 * i)));
        Check(bytes);
    }
    return 0;
}

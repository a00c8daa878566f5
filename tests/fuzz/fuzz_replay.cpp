// Feeds arbitrary bytes to the replay reader. What it accepts must decode frame
// by frame and come back the same through the writer, and is then checked
// unseen, as glowchain --replay FILE --check does it, made to fit this game (its
// version, level files and start state) over the shipped level files.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "app/shell.h"
#include "core/pause.h"
#include "core/version.h"
#include "fx/particles.h"
#include "game/content_digest.h"
#include "io/fnv1a.h"
#include "render/caption.h"
#include "replay/playback.h"
#include "saves/replay_file.h"
#include "tests/fuzz/replay_seeds.h"

namespace {

// The game's lines go nowhere.
struct sNoLines : std::streambuf {
    int overflow(int c) override { return c == EOF ? 0 : c; }
};
sNoLines gNoLines;
std::uint64_t gContent = 0;

}  // namespace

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
    // The shipped level files, from the source tree.
    if (chdir(FUZZ_GAME_DIR) != 0) std::exit(1);
    gContent = ContentDigest();
    std::cout.rdbuf(&gNoLines);
    std::cerr.rdbuf(&gNoLines);
    return 0;
}

namespace {

// Long enough for every kind of frame, short enough to stay quick under the sanitizers.
const std::uint32_t kMaxCheckedFrames = 3000;

void CheckUnseen(sReplay replay) {
    if (replay.frameCount > kMaxCheckedFrames) return;
    replay.gameVersion = GameVersion();
    replay.contentDigest = gContent;
    if (replay.startEffects.size() != ParticleStateSize()) replay.startEffects.assign(ParticleStateSize(), 0.0f);
    // Without digests every frame is played, not only those up to the first.
    replay.checks.clear();
    // One game per process in the game; here every input starts as a fresh one would.
    gQuit = false;
    SetPaused(false);
    gCaptionQueue.clear();
    std::ostringstream digests;
    const int status = CheckReplay("fuzz", EncodeReplay(replay), &digests);
    if (status != 0 && status != 1) std::abort();
}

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
    CheckUnseen(again);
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

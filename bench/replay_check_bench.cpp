// The CPU time of checking a whole recorded game, in game seconds per CPU
// second: unseen (as glowchain --replay FILE --check runs it, no display) beside
// the check drawn through the real renderer in a small window never shown, as
// the check ran before. Each run is a child process of its own, measured by
// its own user and system time.
//
//   replay_check_bench GAME_DIR REPLAY [RUNS]   (the drawn check needs DISPLAY)
#include <SDL.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/run_replay.h"
#include "app/shell.h"
#include "base/constants.h"
#include "core/window_mode.h"
#include "io/file_in.h"
#include "replay/playback.h"
#include "replay/replay_accept.h"
#include "saves/replay_file.h"

namespace {

struct sRun {
    int status = -1;
    double cpuSeconds = 0;
};

// Runs body in a child in dir, its output thrown away; its exit status and CPU time.
sRun InChild(const std::string& dir, const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || chdir(dir.c_str()) != 0) _exit(127);
        dup2(null, 1);
        dup2(null, 2);
        _exit(body());
    }
    sRun run;
    int status = 0;
    struct rusage usage = {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                     usage.ru_stime.tv_usec / 1e6;
    return run;
}

// The same game with a pause of frames held frames after its first half, as a
// recorder that kept every one would write it: the frame there begins the
// pause, then frames of no time. The digests from there on are left out,
// since the frame that begins a pause is still played and the game goes on
// differently after it.
std::string WithLongPause(const sReplay& replay, std::uint32_t frames) {
    sReplay paused = replay;
    const std::uint32_t at = replay.frameCount / 2;
    cReplayFrameReader reader(replay.frames);
    cReplayFrameWriter writer;
    sReplayFrame frame;
    for (std::uint32_t i = 0; reader.Next(frame); ++i) {
        if (i == at) {
            sReplayFrame still = frame;
            still.paused = true;
            writer.Add(still);
            still.delta = 0;
            for (std::uint32_t k = 0; k < frames; ++k) writer.Add(still);
            continue;
        }
        writer.Add(frame);
    }
    paused.frames = writer.Bytes();
    paused.frameCount = writer.Count();
    while (!paused.checks.empty() && paused.checks.back().frame >= at) paused.checks.pop_back();
    return EncodeReplay(paused);
}

// A real game at the frame clock's fastest: every frame of d ms played as d
// frames of 1 ms (the most frames a whole game can have, as a machine that
// draws a frame in under a millisecond records it), to a second short of the
// game's end, which would end the check early. With held > 0, the costliest
// replay the decoder still accepts: those frames, and the most held frames a
// game has, in pauses of 16 spread over the game, each begun by one of the
// 1 ms frames, a key changing on every one (as the recorder keeps them; W
// while held moves nothing, so the world goes as at the fastest). No digests:
// the check plays every frame whatever the world does.
std::string AtOneMillisecond(const sReplay& replay, std::uint32_t held) {
    sReplay costly = replay;
    cReplayFrameReader reader(replay.frames);
    cReplayFrameWriter writer;
    sReplayFrame frame;
    const std::int64_t playMs = kQuitMs - 1000 - replay.startElapsedMs;
    const std::uint32_t pauseLength = 16;
    const std::uint32_t pauses = held / pauseLength;
    const std::int64_t pauseEvery = pauses > 0 ? playMs / (pauses + 1) : playMs + 1;
    std::int64_t ms = 0;
    bool first = true;
    while (reader.Next(frame) && ms < playMs) {
        const std::int32_t steps = std::max(1, frame.delta);
        frame.delta = 1;
        for (std::int32_t i = 0; i < steps && ms < playMs; ++i, ++ms) {
            const bool pause = !first && ms % pauseEvery == 0 && held >= pauseLength;
            sReplayFrame f = frame;
            f.paused = pause;
            writer.Add(f);
            first = false;
            if (!pause) continue;
            f.delta = 0;
            for (std::uint32_t k = 0; k < pauseLength; ++k, --held) {
                f.keys ^= kReplayKeyW;
                writer.Add(f);
            }
        }
    }
    costly.frames = writer.Bytes();
    costly.frameCount = writer.Count();
    costly.checks.clear();
    return EncodeReplay(costly);
}

// The check as it ran before it ran unseen: every frame drawn through the real
// renderer in the smallest window, never presented, nothing heard.
int DrawnCheck(const std::string& path) {
    sReplay replay;
    if (!LoadReplay(path, replay)) return 2;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Mesa's software renderer is quickest here drawing in this thread.
    setenv("LP_NUM_THREADS", "0", 0);
    sResolution window;
    window.width = 128;
    window.height = 96;
    StartUp(&window);
    BeginReplay(replay);
    eReplayStep step = eReplayStep::kGoing;
    while (step == eReplayStep::kGoing) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        step = StepReplay();
    }
    const int status = EndOfReplay(step, true);
    ShutDown();
    return status;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void Report(const char* what, double gameSeconds, const std::vector<double>& cpu) {
    const double median = Median(cpu);
    std::printf("%-44s %8.3f s CPU (median of %zu, min %.3f, max %.3f)  %8.0f game s per CPU s\n", what, median,
                cpu.size(), *std::min_element(cpu.begin(), cpu.end()), *std::max_element(cpu.begin(), cpu.end()),
                median > 0 ? gameSeconds / median : 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: replay_check_bench GAME_DIR REPLAY [RUNS]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::string path = argv[2];
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;

    std::string bytes;
    sReplay replay;
    std::string why;
    if (ReadFileIn(path, kReplayFileLimit, bytes) != FileInResult::kOk ||
        DecodeReplay(bytes, replay, why) != eReplayRead::kOk) {
        std::fprintf(stderr, "replay_check_bench: %s is not a replay %s\n", path.c_str(), why.c_str());
        return 2;
    }
    const double gameSeconds = static_cast<double>(ReplayRecordedMs(replay)) / 1000.0;
    std::printf("replay: %.1f game seconds, %u frames, %zu bytes\n", gameSeconds, replay.frameCount, bytes.size());

    // Ten minutes at 60 frames a second, as a recorder that kept every held frame made it.
    const std::string pausedBytes = WithLongPause(replay, 10 * 60 * 60);
    const std::string fastestBytes = AtOneMillisecond(replay, 0);
    const std::string costliestBytes = AtOneMillisecond(replay, kReplayMaxHeldFrames);
    for (const auto& [what, made] : {std::pair<const char*, const std::string*>{"fastest", &fastestBytes},
                                     {"costliest accepted", &costliestBytes}}) {
        sReplay check;
        if (DecodeReplay(*made, check, why) != eReplayRead::kOk) {
            std::fprintf(stderr, "replay_check_bench: the %s replay is refused: %s\n", what, why.c_str());
            return 1;
        }
        std::printf("%s: %u frames, %.1f game seconds, %zu bytes\n", what, check.frameCount,
                    static_cast<double>(ReplayRecordedMs(check)) / 1000.0, made->size());
    }
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    struct sKind {
        const char* name;
        bool needsDisplay;
        std::function<int()> body;
    } kinds[] = {
        {"unseen check (glowchain --check, no display)", false, [&] {
             unsetenv("DISPLAY");
             return RunCheck(path, false);
         }},
        {"unseen, with 10 min held (36000 frames)", false, [&] {
             unsetenv("DISPLAY");
             return CheckReplay(path, pausedBytes);
         }},
        {"whole game at the fastest (1 ms frames)", false, [&] {
             unsetenv("DISPLAY");
             return CheckReplay(path, fastestBytes);
         }},
        {"costliest accepted (1 ms frames, most held)", false, [&] {
             unsetenv("DISPLAY");
             return CheckReplay(path, costliestBytes);
         }},
        {"drawn check (small window, never shown)", true, [&] { return DrawnCheck(path); }},
    };
    std::vector<double> medians(std::size(kinds), 0.0);
    for (const sKind& kind : kinds) {
        if (kind.needsDisplay && display.empty()) {
            std::printf("%-44s skipped: no DISPLAY\n", kind.name);
            continue;
        }
        std::vector<double> cpu;
        for (int i = 0; i < runs; ++i) {
            const sRun run = InChild(dir, kind.body);
            if (run.status != 0) {
                std::fprintf(stderr, "replay_check_bench: %s ended with status %d\n", kind.name, run.status);
                return 1;
            }
            cpu.push_back(run.cpuSeconds);
        }
        Report(kind.name, gameSeconds, cpu);
        medians[static_cast<std::size_t>(&kind - kinds)] = Median(cpu);
    }
    // What the board's promise rests on: the costliest replay it takes beside a
    // whole honest game, at the fastest the frame clock records and as recorded.
    if (medians[2] > 0 && medians[0] > 0)
        std::printf("costliest / whole game at the fastest: %.2f; costliest / the recorded game: %.2f\n",
                    medians[3] / medians[2], medians[3] / medians[0]);
    return 0;
}

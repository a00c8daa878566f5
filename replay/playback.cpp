#include "replay/playback.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>

#include "core/console.h"
#include "core/frame.h"
#include "core/input.h"
#include "core/pause.h"
#include "core/results.h"
#include "base/keys.h"
#include "core/quit.h"
#include "fx/particles.h"
#include "base/constants.h"
#include "base/random.h"
#include "game/world.h"
#include "game/world_digest.h"
#include "ghost/curve.h"
#include "render/draw.h"
#include "replay/frame_input.h"
#include "replay/replay_accept.h"
#include "saves/course.h"

namespace {

// The replay being played: the frames still to come and the next digest.
struct sPlayback {
    const sReplay* replay = nullptr;
    std::optional<cReplayFrameReader> frames;
    std::size_t nextCheck = 0;
    std::uint32_t index = 0;  // frames played
    unsigned ticks = 0;       // the game's clock, driven by the recorded deltas
    long long playedMs = 0;
    std::ostream* digests = nullptr;
};
sPlayback gPlayback;
sCheckRecord* gRecord = nullptr;  // a check's verdict, as it is found
sCourse* gCourseOut = nullptr;
bool gOpeningNoted = false;
std::string* gPlayOut = nullptr;
long long gPlaySeconds = 0;  // whole seconds of play noted so far

void NotePlaySeconds(long long playedMs) {
    const sGameWorld& w = gWorld;
    const int cellsX = static_cast<int>(kArenaWidth) / kPlayCellSize;
    const int cellsY = static_cast<int>(kArenaHeight) / kPlayCellSize;
    const int x = std::clamp(static_cast<int>(w.player.pos.x / kPlayCellSize), 0, cellsX - 1);
    const int y = std::clamp(static_cast<int>(w.player.pos.y / kPlayCellSize), 0, cellsY - 1);
    // A frame is at most a second long: it ends one second at most, but an
    // entry is written for every second it passed all the same.
    for (; (gPlaySeconds + 1) * 1000 <= playedMs; ++gPlaySeconds) {
        char entry[80];
        std::snprintf(entry, sizeof entry, "%d,%d,%d,%d,%d ", w.GameTotal(), w.attachedDotsInUse, w.levelIndex, x, y);
        *gPlayOut += entry;
    }
}

// "digest F HHHHHHHHHHHHHHHH": the frame after which it was taken and the world's digest.
void PrintDigest(std::ostream& out, std::uint32_t frame, std::uint64_t digest) {
    char line[48];
    std::snprintf(line, sizeof line, "digest %u %016llx\n", static_cast<unsigned>(frame),
                  static_cast<unsigned long long>(digest));
    out << line << std::flush;
}

}  // namespace

void BeginReplay(const sReplay& replay, std::ostream* digests) {
    // The game as the click found it. AcceptReplay made sure that both states fit.
    gElapsedMs = replay.startElapsedMs;
    RestoreRandomState(replay.startRandom);
    RestoreParticleState(replay.startEffects);
    gPlayback = sPlayback{};
    gPlayback.replay = &replay;
    gPlayback.frames.emplace(replay.frames);
    gPlayback.digests = digests;
    gOpeningNoted = false;
    gPlaySeconds = 0;
    // A first frame of no time was the first of the game's fresh clock.
    sReplayFrame first;
    cReplayFrameReader peek(replay.frames);
    if (peek.Next(first) && first.delta == 0) {
        ResetFrameClock();
    } else {
        HoldFrameClock(gPlayback.ticks);
    }
    MarkGameWatched();
    ResetGameCurve();
}

eReplayStep StepReplay() {
    sPlayback& p = gPlayback;
    sReplayFrame frame;
    if (!p.frames || !p.frames->Next(frame)) return eReplayStep::kEnded;
    const std::uint32_t index = p.index++;

    ApplyFrameInput(frame);
    SetPaused(frame.paused);
    if (IsKeyDown(kKeyEscape)) gQuit = true;
    p.ticks += static_cast<unsigned>(frame.delta);
    RunPausableFrame(p.ticks);
    // The total and rank under the end caption, as when it was played.
    NoteGameProgress(gElapsedMs);
    p.playedMs += frame.delta;
    if (gCourseOut != nullptr) {
        sCoursePoint point;
        point.ms = static_cast<std::int32_t>(static_cast<long long>(gElapsedMs) - p.replay->startElapsedMs);
        point.x = gWorld.player.pos.x;
        point.y = gWorld.player.pos.y;
        point.total = gWorld.GameTotal();
        point.level = gWorld.LevelReached();
        gCourseOut->points.push_back(point);
    }

    // Held paused frames do not move the game's clock: only played time counts.
    if (gPlayOut != nullptr) NotePlaySeconds(static_cast<long long>(gElapsedMs) - p.replay->startElapsedMs);
    const bool openingPlayed = static_cast<long long>(gElapsedMs) - p.replay->startElapsedMs >= kOpeningMs;
    if (gRecord != nullptr && !gOpeningNoted && (openingPlayed || p.index >= p.replay->frameCount || gQuit)) {
        gOpeningNoted = true;
        char hex[24];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(WorldDigest()));
        gRecord->opening = hex;
    }

    const std::vector<sReplayCheck>& checks = p.replay->checks;
    bool same = true;
    if (p.nextCheck < checks.size() && checks[p.nextCheck].frame == index) {
        const std::uint64_t digest = WorldDigest();
        if (p.digests != nullptr) PrintDigest(*p.digests, index, digest);
        same = digest == checks[p.nextCheck].digest;
        ++p.nextCheck;
    }
    // A game that ends before its record does went another way. The line is
    // word for word: the world board stores it as a refused run's reason.
    if (!same || (gQuit && p.index < p.replay->frameCount)) {
        std::cout << std::flush;
        std::cerr << "replay diverged at frame " << index << std::endl;
        if (gRecord != nullptr) {
            gRecord->verdict = eCheckKind::kDiverged;
            gRecord->frame = index;
        }
        return eReplayStep::kDiverged;
    }
    return p.index < p.replay->frameCount ? eReplayStep::kGoing : eReplayStep::kEnded;
}

void KeepPlayIn(std::string* play) { gPlayOut = play; }

long long ReplayPlayedMs() { return gPlayback.playedMs; }

int NextReplayDelta() {
    if (!gPlayback.frames) return -1;
    cReplayFrameReader ahead = *gPlayback.frames;
    sReplayFrame frame;
    return ahead.Next(frame) ? frame.delta : -1;
}

void NoteCourseTo(sCourse* course) { gCourseOut = course; }

void KeepCheckIn(sCheckRecord* record) {
    gRecord = record;
    KeepResultIn(record);
}

int EndOfReplay(eReplayStep step, bool check) {
    if (step == eReplayStep::kDiverged) return 1;
    if (step == eReplayStep::kEnded) PrintWatchedResult();
    if (check && step != eReplayStep::kEnded) {
        if (gRecord != nullptr) gRecord->verdict = eCheckKind::kDiverged;
        std::cerr << "replay check stopped at frame " << gPlayback.index << " of " << gPlayback.replay->frameCount
                  << std::endl;
        return 1;
    }
    return 0;
}

int CheckReplay(const std::string& name, const std::string& bytes, std::ostream* digests, sCourse* course) {
    sReplay replay;
    const sRefusal refusal = AcceptReplay(bytes, replay);
    if (refusal.Refused()) {
        PrintRefusal(name, refusal);
        if (gRecord != nullptr) NoteRefusal(refusal, *gRecord);
        return 2;
    }
    StartUpUnseen();
    BeginReplay(replay, digests);
    if (course != nullptr) course->points.reserve(std::min<std::uint32_t>(replay.frameCount, 1u << 16));
    NoteCourseTo(course);
    eReplayStep step = eReplayStep::kGoing;
    while (step == eReplayStep::kGoing && !gQuitRequested) step = StepReplay();
    NoteCourseTo(nullptr);
    return EndOfReplay(step, true);
}

void StartUpUnseen() {
    PrintStartLines();
    SetHeadless(true);
    FindPlayerFolders();
    InitGame();
    gElapsedMs = 0;
}
